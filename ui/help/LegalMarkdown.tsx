// Elements from a legal document's blocks: text only ever reaches the page
// as React text children, never as markup.
import type { ReactNode } from 'react';
import { type LegalBlock, type LegalSpan, parseLegalMarkdown } from './legal-markdown';
import './legal-markdown.css';

function span(part: LegalSpan, key: number): ReactNode {
  if (part.br) return <br key={key} />;
  if (part.code) return <code key={key}>{part.text}</code>;
  if (part.bold) return <strong key={key}>{part.text}</strong>;
  if (part.italic) return <em key={key}>{part.text}</em>;
  return part.text;
}

const spans = (parts: LegalSpan[]) => parts.map(span);

function block(part: LegalBlock, key: number): ReactNode {
  switch (part.kind) {
    case 'rule':
      return <hr key={key} />;
    case 'list':
      return (
        <ul key={key}>
          {part.items.map((item, index) => (
            <li key={index}>{spans(item)}</li>
          ))}
        </ul>
      );
    case 'heading': {
      // A document's title sits under the dialog's own, one level down.
      const Tag = part.level === 1 ? 'h2' : part.level === 2 ? 'h3' : 'h4';
      return <Tag key={key}>{spans(part.spans)}</Tag>;
    }
    case 'paragraph':
      return <p key={key}>{spans(part.spans)}</p>;
  }
}

/** A document's text as elements to place in a container; parsed anew on each call. */
export function renderLegalMarkdown(text: string): ReactNode[] {
  return parseLegalMarkdown(text).map(block);
}
