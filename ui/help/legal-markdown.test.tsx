import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { parseInline, parseLegalMarkdown } from './legal-markdown';
import { renderLegalMarkdown } from './LegalMarkdown';

const html = (text: string) => renderToStaticMarkup(<>{renderLegalMarkdown(text)}</>);

describe('the legal documents’ Markdown subset', () => {
  it.each<[string, string, string]>([
    ['headings of three levels', '# Title\n## Part\n### Sub', '<h2>Title</h2><h3>Part</h3><h4>Sub</h4>'],
    ['four number signs make a paragraph', '#### four', '<p>#### four</p>'],
    ['a number sign without a blank makes a paragraph', '#word', '<p>#word</p>'],
    ['hyphens right after a paragraph end it with a rule', 'one\ntwo\n---\nthree', '<p>one two</p><hr/><p>three</p>'],
    ['rules of stars and underscores', '***\n ___ ', '<hr/><hr/>'],
    ['address lines ending in two blanks', 'Fernwald Studio  \nStreet  \nTown', '<p>Fernwald Studio<br/>Street<br/>Town</p>'],
    ['a list item continued by an indented line, then a paragraph', '- first\n  more\n* second\nafter', '<ul><li>first more</li><li>second</li></ul><p>after</p>'],
    ['an indented item stays in the same flat list', '- a\n   - b', '<ul><li>a</li><li>b</li></ul>'],
    ['a blank line ends a list', '- a\n\n- b', '<ul><li>a</li></ul><ul><li>b</li></ul>'],
    ['inline styles with plain text between', '**bold** and *it* and `code`', '<p><strong>bold</strong> and <em>it</em> and <code>code</code></p>'],
    ['underscores set the middle word in italics', 'one_two_three', '<p>one<em>two</em>three</p>'],
    ['a lone star or underscore stays', 'a * b _ c', '<p>a * b _ c</p>'],
    ['a fence is plain text and a heading inside it is a heading', '```\n# Inside\ntext\n```', '<p>```</p><h2>Inside</h2><p>text ```</p>'],
    ['a quote marker is dropped', '> quoted', '<p>quoted</p>'],
    ['carriage returns before line feeds', 'a\r\n\r\nb', '<p>a</p><p>b</p>'],
  ])('%s', (_, text, expected) => {
    expect(html(text)).toBe(expected);
  });

  it.each<[string, string]>([
    ['<script>alert(1)</script>', '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>'],
    ['**<img src=x onerror=alert(1)>**', '<p><strong>&lt;img src=x onerror=alert(1)&gt;</strong></p>'],
    ['# <b>x</b> &amp;', '<h2>&lt;b&gt;x&lt;/b&gt; &amp;amp;</h2>'],
    ['- [link](javascript:alert(1))', '<ul><li>[link](javascript:alert(1))</li></ul>'],
  ])('hostile input %j stays text', (text, expected) => {
    expect(html(text)).toBe(expected);
  });

  it('gives the blocks and spans of a paragraph with a hard break', () => {
    expect(parseLegalMarkdown('**A**  \nb')).toEqual([
      { kind: 'paragraph', spans: [{ text: 'A', bold: true }, { text: '', br: true }, { text: 'b' }] },
    ]);
    expect(parseInline('x**y')).toEqual([{ text: 'x**y' }]);
  });
});
