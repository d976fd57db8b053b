import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { LEGAL_TABS, legalText } from '../../help/legal-texts';
import { TERMS_TEXT } from '../../help/terms';
import { THIRD_PARTY_NOTICES } from '../../help/third-party-notices';
import { AboutDialog } from './AboutDialog';

describe('the about dialog', () => {
  it('shows the version and the four legal tabs, opening on the legal notice', () => {
    const html = renderToStaticMarkup(<AboutDialog onClose={() => {}} />);
    expect(html).toContain('Version 1.0.15');
    const tabs = [...html.matchAll(/role="tab"[^>]*aria-selected="(true|false)"[^>]*>([^<]+)</g)].map((m) => [m[2], m[1]]);
    expect(tabs).toEqual([
      ['Legal notice', 'true'],
      ['Privacy', 'false'],
      ['Licence terms', 'false'],
      ['Third-party licences', 'false'],
    ]);
    expect(html).toContain('role="tabpanel"');
  });

  it('takes each tab’s text from the legal texts: the terms of use and the third-party notices so far, the others still to come', () => {
    expect(LEGAL_TABS.map((tab) => legalText(tab, 'en'))).toEqual([null, null, TERMS_TEXT, THIRD_PARTY_NOTICES]);
    expect(THIRD_PARTY_NOTICES).toContain('Licensed under the terms of the zlib license.');
    expect(legalText('thirdParty', 'de')).toBe(THIRD_PARTY_NOTICES);
  });
});
