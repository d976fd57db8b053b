// The settings dialog: a rail of tabs and one pane. Each change is stored at
// once, there is nothing to apply; a tab's reset asks first.
import { useContext, useState } from 'react';
import { ConfirmDialog, ModalShell } from '../../controls/ModalShell';
import { NumberFieldModeContext } from '../../controls/NumberField';
import { type MessageKey, translate } from '../../messages/i18n';
import type { ResetGroup } from '../../model/settings/settings-store';
import { ShellContextValue } from '../../window/shell-context';
import { ColorsTab } from './ColorsTab';
import { GeneralTab } from './GeneralTab';
import { HoopsTab } from './HoopsTab';
import { MachineTab } from './MachineTab';
import { MultiHoopTab } from './MultiHoopTab';
import { StitchTab } from './StitchTab';
import { resetSettingsGroup } from './settings-reset';
import './settings-dialog.css';

export const SETTINGS_TABS = ['general', 'hoops', 'colors', 'stitch', 'machine', 'multihoop'] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export function SettingsDialog({ onClose, initialTab = 'general' }: { onClose: () => void; initialTab?: SettingsTab }) {
  const title = translate('settings.title');
  const [tab, setTab] = useState<SettingsTab>(initialTab);
  const [pendingReset, setPendingReset] = useState<ResetGroup | null>(null);
  const view = useContext(ShellContextValue)?.view ?? null;
  return (
    <>
      <ModalShell
        title={title}
        onClose={onClose}
        width={860}
        closeOnBackdrop={false}
        className="settings-modal"
        footer={
          <>
            <span className="spacer" />
            <button type="button" className="btn btn-primary" onClick={onClose}>
              {translate('common.close')}
            </button>
          </>
        }
      >
        <NumberFieldModeContext.Provider value="stepper">
          <div className="settings-layout">
            <div className="settings-rail" role="tablist" aria-label={title}>
              {SETTINGS_TABS.map((id) => (
                <button key={id} type="button" role="tab" aria-selected={id === tab} className={id === tab ? 'settings-rail-tab active' : 'settings-rail-tab'} onClick={() => setTab(id)}>
                  {translate(`settings.tab.${id}` as MessageKey)}
                </button>
              ))}
            </div>
            <div className="settings-pane" role="tabpanel" aria-label={translate(`settings.tab.${tab}` as MessageKey)}>
              <TabPane tab={tab} onReset={setPendingReset} />
            </div>
          </div>
        </NumberFieldModeContext.Provider>
      </ModalShell>
      {pendingReset && (
        <ConfirmDialog
          title={translate(`settings.resetTitle.${pendingReset}` as MessageKey)}
          body={translate(`settings.resetBody.${pendingReset}` as MessageKey)}
          confirmLabel={translate('settings.resetCard')}
          danger
          onConfirm={() => {
            resetSettingsGroup(pendingReset, view);
            setPendingReset(null);
          }}
          onCancel={() => setPendingReset(null)}
        />
      )}
    </>
  );
}

function TabPane({ tab, onReset }: { tab: SettingsTab; onReset: (group: ResetGroup) => void }) {
  if (tab === 'hoops') return <HoopsTab onReset={onReset} />;
  if (tab === 'colors') return <ColorsTab onReset={onReset} />;
  if (tab === 'stitch') return <StitchTab onReset={onReset} />;
  if (tab === 'machine') return <MachineTab onReset={onReset} />;
  if (tab === 'multihoop') return <MultiHoopTab onReset={onReset} />;
  return <GeneralTab />;
}
