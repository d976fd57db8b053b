import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../../messages/i18n';
import { ShortcutsDialog } from './ShortcutsDialog';

afterEach(() => setLocale('en'));

const rowsOf = (html: string) =>
  [...html.matchAll(/<tr><td><span class="shortcut-keys">(.*?)<\/span><\/td><td>(.*?)<\/td><\/tr>/g)].map(([, keys, text]) => [
    keys!.replace(/<kbd>(.*?)<\/kbd>/g, '[$1]').replace(/<[^>]+>/g, ''),
    text,
  ]);

describe('the shortcuts dialog', () => {
  it('lists edit, tools and view in that order, the keys as caps in the interface language', () => {
    setLocale('de');
    const html = renderToStaticMarkup(<ShortcutsDialog onClose={() => {}} />);
    const headings = [...html.matchAll(/<h3 class="section-title">(.*?)<\/h3>/g)].map((m) => m[1]);
    expect(headings).toHaveLength(3);
    const rows = rowsOf(html);
    expect(rows).toHaveLength(20);
    expect(rows[0]).toEqual(['[Strg]+[S]', 'Speichern']);
    expect(rows[3]![0]).toBe('[Strg]+[C]/[X]/[V]');
    expect(rows[6]![0]).toMatch(/^\[Strg\]\/\[Shift\]\+[^[\]]+$/);
    expect(rows[8]![0]).toBe('[Entf]');
    expect(rows[11]![0]).toBe('[1]–[7]');
    expect(rows.at(-1)![0]).toBe('[?]');
  });
});
