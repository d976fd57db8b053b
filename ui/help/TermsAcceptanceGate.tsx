import { useCallback, useEffect, useRef, useState } from 'react';
import { LanguageSelect } from '../controls/LanguageSelect';
import { ModalShell } from '../controls/ModalShell';
import { translate, useLocale } from '../messages/i18n';
import { renderLegalMarkdown } from './LegalMarkdown';
import { legalLanguage, termsDocument } from './legal-terms';
import { APP_VERSION, storeTermsAcceptance } from './terms';
import './help.css';

// The end counts as in view this close to it, so a last line cut by a few pixels needs no exact scroll.
const END_SLACK_PX = 24;
const FITS_SLACK_PX = 2;

/** Whether a scrolling area shows its end: nothing to scroll, or scrolled to within the slack of the end. */
export function endReached(area: { scrollHeight: number; clientHeight: number; scrollTop: number }): boolean {
  return area.scrollHeight <= area.clientHeight + FITS_SLACK_PX || area.scrollTop + area.clientHeight >= area.scrollHeight - END_SLACK_PX;
}

/**
 * The terms of use, to be read to the end and accepted before the editor
 * shows; nothing else closes it. Keyed by the interface language, so a new
 * language shows its text from the top, to be read again.
 */
export function TermsAcceptanceGate({ onAccept }: { onAccept: () => void }) {
  const locale = useLocale();
  return <TermsDialog key={locale} lang={legalLanguage(locale)} onAccept={onAccept} />;
}

function TermsDialog({ lang, onAccept }: { lang: 'de' | 'en'; onAccept: () => void }) {
  const textRef = useRef<HTMLDivElement>(null);
  const [readToEnd, setReadToEnd] = useState(false);
  const [declined, setDeclined] = useState(false);

  const check = useCallback(() => {
    const area = textRef.current;
    if (area && endReached(area)) setReadToEnd(true);
  }, []);
  useEffect(check, [check]);

  const accept = () => {
    storeTermsAcceptance(APP_VERSION, new Date().toISOString(), lang);
    onAccept();
  };
  const status = declined ? translate('eula.declinedShort') : readToEnd ? '' : translate('eula.scrollHint');

  return (
    <div className="terms-gate">
      <ModalShell
        title={translate('eula.title')}
        onClose={() => {}}
        dismissible={false}
        width={760}
        footer={
          <>
            <span className="terms-status hint">{status}</span>
            <span className="spacer" />
            <button type="button" className="btn" onClick={() => setDeclined(true)}>
              {translate('eula.decline')}
            </button>
            <button type="button" className="btn btn-primary" disabled={!readToEnd} onClick={accept}>
              {translate('eula.accept')}
            </button>
          </>
        }
      >
        <div className="terms-language">
          <LanguageSelect label={translate('lang.aria')} />
        </div>
        <p className="terms-intro">{translate('eula.intro')}</p>
        {declined && (
          <p className="terms-declined" role="alert">
            {translate('eula.declined')}
          </p>
        )}
        <div ref={textRef} className="terms-text legal-doc" onScroll={check} lang={lang} tabIndex={0}>
          {renderLegalMarkdown(termsDocument(lang))}
        </div>
      </ModalShell>
    </div>
  );
}
