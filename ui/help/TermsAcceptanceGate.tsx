import { useCallback, useEffect, useRef, useState } from 'react';
import { LanguageSelect } from '../controls/LanguageSelect';
import { translate } from '../messages/i18n';
import { TERMS_TEXT, recordTermsAcceptance } from './terms';
import './help.css';

const END_SLACK_PX = 24;

/** The terms of use, to be accepted before the editor shows; it cannot be dismissed otherwise. */
export function TermsAcceptanceGate({ onAccept }: { onAccept: () => void }) {
  const textRef = useRef<HTMLDivElement>(null);
  const [readToEnd, setReadToEnd] = useState(false);

  const check = useCallback(() => {
    const box = textRef.current;
    if (box && box.scrollHeight - box.scrollTop - box.clientHeight <= END_SLACK_PX) setReadToEnd(true);
  }, []);
  useEffect(check, [check]);

  const accept = () => {
    recordTermsAcceptance();
    onAccept();
  };

  return (
    <div className="terms-gate" role="dialog" aria-modal="true" aria-labelledby="terms-gate-title">
      <div className="crash-box terms-box">
        <h1 id="terms-gate-title">{translate('eula.title')}</h1>
        <LanguageSelect label={translate('lang.aria')} />
        <div ref={textRef} className="terms-text" onScroll={check} lang="de">
          {TERMS_TEXT}
        </div>
        {!readToEnd && <p className="hint">{translate('eula.scrollHint')}</p>}
        <button type="button" className="btn btn-primary" disabled={!readToEnd} onClick={accept}>
          {translate('eula.accept')}
        </button>
      </div>
    </div>
  );
}
