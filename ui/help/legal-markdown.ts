// The small Markdown subset the legal documents are written in, parsed into
// blocks of styled spans. The parse never yields markup: the renderer builds
// elements from the spans, so a document cannot inject anything into the page.

export interface LegalSpan {
  text: string;
  bold?: true;
  code?: true;
  italic?: true;
  br?: true;
}

export type LegalBlock =
  | { kind: 'heading'; level: 1 | 2 | 3; spans: LegalSpan[] }
  | { kind: 'rule' }
  | { kind: 'list'; items: LegalSpan[][] }
  | { kind: 'paragraph'; spans: LegalSpan[] };

const HEADING = /^(#{1,3})\s+(.*)$/;
const RULE = /^(?:-{3,}|\*{3,}|_{3,})$/;
const ITEM = /^\s*[-*]\s+(.*)$/;
const CONTINUATION = /^\s{2,}\S/;

// Inline markers, tried in this order at each position; markers do not nest.
const INLINE: { pattern: RegExp; style: 'bold' | 'code' | 'italic' }[] = [
  { pattern: /^\*\*([^*]+)\*\*/, style: 'bold' },
  { pattern: /^`([^`]+)`/, style: 'code' },
  { pattern: /^\*([^*]+)\*/, style: 'italic' },
  { pattern: /^_([^_]+)_/, style: 'italic' },
];

export function parseInline(text: string): LegalSpan[] {
  const spans: LegalSpan[] = [];
  let plain = '';
  let at = 0;
  while (at < text.length) {
    const rest = text.slice(at);
    const hit = INLINE.map(({ pattern, style }) => ({ match: pattern.exec(rest), style })).find((h) => h.match);
    if (!hit?.match) {
      plain += text.charAt(at);
      at += 1;
      continue;
    }
    if (plain) spans.push({ text: plain });
    plain = '';
    spans.push({ text: hit.match[1] ?? '', [hit.style]: true });
    at += hit.match[0].length;
  }
  if (plain) spans.push({ text: plain });
  return spans;
}

// Paragraph lines carry a marker for their hard break; a NUL cannot occur in a document.
const HARD_BREAK = '\u0000';

function paragraph(lines: string[]): LegalBlock {
  const spans: LegalSpan[] = [];
  lines
    .join(' ')
    .split(HARD_BREAK)
    .forEach((piece, index) => {
      if (index > 0) spans.push({ text: '', br: true });
      spans.push(...parseInline(piece.trim()));
    });
  return { kind: 'paragraph', spans };
}

export function parseLegalMarkdown(source: string): LegalBlock[] {
  const blocks: LegalBlock[] = [];
  let lines: string[] = [];
  let items: string[] = [];
  const flushParagraph = () => {
    if (lines.length) blocks.push(paragraph(lines));
    lines = [];
  };
  const flushList = () => {
    if (items.length) blocks.push({ kind: 'list', items: items.map(parseInline) });
    items = [];
  };
  for (const raw of source.split(/\r?\n/)) {
    const line = raw.trimEnd();
    const heading = HEADING.exec(line);
    const item = ITEM.exec(line);
    if (line.trim() === '') {
      flushParagraph();
      flushList();
    } else if (heading) {
      flushParagraph();
      flushList();
      blocks.push({ kind: 'heading', level: (heading[1] ?? '#').length as 1 | 2 | 3, spans: parseInline(heading[2] ?? '') });
    } else if (RULE.test(line.trim())) {
      flushParagraph();
      flushList();
      blocks.push({ kind: 'rule' });
    } else if (item) {
      flushParagraph();
      items.push(item[1] ?? '');
    } else if (items.length && CONTINUATION.test(line)) {
      items[items.length - 1] += ` ${line.trim()}`;
    } else {
      flushList();
      const text = line.replace(/^> ?/, '');
      lines.push(/ {2,}$/.test(raw) ? text + HARD_BREAK : text);
    }
  }
  flushParagraph();
  flushList();
  return blocks;
}
