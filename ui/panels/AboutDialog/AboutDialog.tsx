import { useState } from 'react';
import { ModalShell } from '../../controls/ModalShell';
import { renderLegalMarkdown } from '../../help/LegalMarkdown';
import { LEGAL_TABS, type LegalTab, legalDocument, legalLanguage } from '../../help/legal-texts';
import { RUNNING_VERSION } from '../../host/desktop-updates';
import { currentLocale, translate } from '../../messages/i18n';
import { DesktopUpdateDetails } from '../DesktopUpdateNotice/DesktopUpdateNotice';
import './about-dialog.css';

/** The version, the update details and the legal texts, one tab each. */
export function AboutDialog({ onClose }: { onClose: () => void }) {
  const [tab, setTab] = useState<LegalTab>('impressum');
  return (
    <ModalShell
      title={translate('about.title')}
      onClose={onClose}
      width={720}
      footer={
        <>
          <span className="spacer" />
          <button type="button" className="btn btn-primary" onClick={onClose}>
            {translate('common.close')}
          </button>
        </>
      }
    >
      <p className="hint">{translate('about.version', { version: RUNNING_VERSION })}</p>
      <DesktopUpdateDetails />
      <div className="about-tabs" role="tablist" aria-label={translate('about.title')}>
        {LEGAL_TABS.map((name) => (
          <button
            key={name}
            type="button"
            role="tab"
            id={`about-tab-${name}`}
            aria-selected={tab === name}
            aria-controls="about-legal"
            className={tab === name ? 'about-tab active' : 'about-tab'}
            onClick={() => setTab(name)}
          >
            {translate(`about.tab.${name}`)}
          </button>
        ))}
      </div>
      {/* Keyed by the tab, so a new document opens at its top. */}
      <div key={tab} id="about-legal" className="about-legal legal-doc" role="tabpanel" aria-labelledby={`about-tab-${tab}`} tabIndex={0}>
        {renderLegalMarkdown(legalDocument(tab, legalLanguage(currentLocale)))}
      </div>
    </ModalShell>
  );
}
