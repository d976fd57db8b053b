// The re-hooping tab: whether designs larger than the hoop are split over
// several hoopings. The layout itself is set in the re-hooping panel.
import { useContext } from 'react';
import { SwitchField } from '../../controls/Switch';
import { translate } from '../../messages/i18n';
import { type ResetGroup, settingsStore } from '../../model/settings/settings-store';
import { ShellContextValue } from '../../window/shell-context';
import { setMultiHoopEnabled } from './settings-reset';
import { ResetButton, Section } from './settings-controls';

export function MultiHoopTab({ onReset }: { onReset: (group: ResetGroup) => void }) {
  const enabled = settingsStore((s) => s.multiHoopEnabled);
  const view = useContext(ShellContextValue)?.view ?? null;
  return (
    <>
      <Section heading={translate('settings.multiHoop')} hint={translate('settings.multiHoopMovedHint')}>
        <SwitchField label={translate('props.multiHoopEnable')} info={translate('settings.multiHoopEnableHint')} checked={enabled} onChange={(on) => setMultiHoopEnabled(on, view)} />
      </Section>
      <ResetButton group="multihoop" onAsk={onReset} />
    </>
  );
}
