import { ModalShell } from '../../controls/ModalShell';
import { RUNNING_VERSION } from '../../host/desktop-updates';
import { translate } from '../../messages/i18n';
import { DesktopUpdateDetails } from '../DesktopUpdateNotice/DesktopUpdateNotice';

export function AboutDialog({ onClose }: { onClose: () => void }) {
  return (
    <ModalShell title={translate('about.title')} onClose={onClose}>
      <p>{translate('about.version', { version: RUNNING_VERSION })}</p>
      <DesktopUpdateDetails />
    </ModalShell>
  );
}
