import { translate } from '../messages/i18n';
import { DesktopUpdateDetails } from '../shell/DesktopUpdateNotice';
import { RUNNING_VERSION } from '../shell/desktop-updates';
import { ModalShell } from './ModalShell';

export function AboutDialog({ onClose }: { onClose: () => void }) {
  return (
    <ModalShell title={translate('about.menu')} onClose={onClose}>
      <p>{translate('about.version', { version: RUNNING_VERSION })}</p>
      <DesktopUpdateDetails />
    </ModalShell>
  );
}
