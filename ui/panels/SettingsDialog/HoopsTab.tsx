// The hoops tab: the inventory the hoop dialog and re-hooping offer, the
// default hoop of new designs and a form to add a hoop.
import { useState } from 'react';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { type MessageKey, translate } from '../../messages/i18n';
import { type Hoop, type MountSide, type ResetGroup, hoopDisplayName, hoopMountSide, settingsStore } from '../../model/settings/settings-store';
import { NEW_HOOP_FIELDS, defaultHoopIndex, newHoop, removeHoop } from './hoop-list';
import { ResetButton, Section } from './settings-controls';

const MOUNT_SIDES: readonly MountSide[] = ['left', 'right', 'both', 'inner', 'none'];

export function HoopsTab({ onReset }: { onReset: (group: ResetGroup) => void }) {
  const s = settingsStore();
  const chosen = defaultHoopIndex(s.hoops, s.defaultHoop);
  const setMountSide = (index: number, side: MountSide) => {
    const hoops = s.hoops.map((hoop, i) => (i === index ? { ...hoop, mountSide: side } : hoop));
    // The default hoop is a copy; it follows its row so the radio button stays on.
    if (index === chosen) s.set('defaultHoop', structuredClone(hoops[index]!));
    s.set('hoops', hoops);
  };
  const remove = (index: number) => {
    const next = removeHoop(s.hoops, s.defaultHoop, index);
    if (!next) return;
    s.set('hoops', next.hoops);
    s.set('defaultHoop', next.defaultHoop);
  };
  return (
    <>
      <Section heading={translate('settings.hoopList')} hint={translate('settings.hoopListHint')}>
        <p className="hint">{translate('settings.defaultHoopHint')}</p>
        <ul className="settings-hoop-list">
          {s.hoops.map((hoop, index) => (
            <HoopRow
              key={`${index}:${hoop.name}`}
              hoop={hoop}
              isDefault={index === chosen}
              removable={s.hoops.length > 1}
              onDefault={() => s.set('defaultHoop', structuredClone(hoop))}
              onMountSide={(side) => setMountSide(index, side)}
              onRemove={() => remove(index)}
            />
          ))}
        </ul>
        <p className="hint">{translate('settings.hoopSideHint')}</p>
      </Section>
      <AddHoopForm onAdd={(hoop) => s.set('hoops', [...s.hoops, hoop])} />
      <ResetButton label="settings.hoopReset" group="hoops" onAsk={onReset} />
    </>
  );
}

interface HoopRowProps {
  hoop: Hoop;
  isDefault: boolean;
  removable: boolean;
  onDefault: () => void;
  onMountSide: (side: MountSide) => void;
  onRemove: () => void;
}

function HoopRow({ hoop, isDefault, removable, onDefault, onMountSide, onRemove }: HoopRowProps) {
  const shown = hoopDisplayName(hoop.name);
  return (
    <li className="settings-hoop-row">
      <label className="settings-hoop-name">
        <input
          type="radio"
          name="settings-default-hoop"
          title={translate('settings.defaultHoop')}
          aria-label={`${translate('settings.defaultHoop')}: ${shown}`}
          checked={isDefault}
          onChange={onDefault}
        />
        <span>{shown}</span>
      </label>
      <select title={translate('settings.hoopMountSide')} aria-label={translate('settings.hoopMountSide')} value={hoopMountSide(hoop)} onChange={(event) => onMountSide(event.target.value as MountSide)}>
        {MOUNT_SIDES.map((side) => (
          <option key={side} value={side}>
            {translate(`hoop.mount.${side}` as MessageKey)}
          </option>
        ))}
      </select>
      {removable && (
        <button type="button" className="btn btn-icon settings-hoop-remove" title={translate('settings.hoopRemove')} aria-label={translate('settings.hoopRemove')} onClick={onRemove}>
          ×
        </button>
      )}
    </li>
  );
}

function AddHoopForm({ onAdd }: { onAdd: (hoop: Hoop) => void }) {
  const [label, setLabel] = useState('');
  const [widthMm, setWidth] = useState<number>(NEW_HOOP_FIELDS.widthMm);
  const [heightMm, setHeight] = useState<number>(NEW_HOOP_FIELDS.heightMm);
  const add = () => {
    const hoop = newHoop(label, widthMm, heightMm);
    if (!hoop) return;
    onAdd(hoop);
    setLabel('');
  };
  const size = (key: 'common.width' | 'common.height', value: number, onCommit: (mm: number) => void) => (
    <FieldRow label={translate(key)}>
      <NumberField label={translate(key)} value={value} min={NEW_HOOP_FIELDS.min} max={NEW_HOOP_FIELDS.max} step={NEW_HOOP_FIELDS.step} digits={0} unit="mm" onCommit={(mm) => onCommit(Math.round(mm))} />
    </FieldRow>
  );
  return (
    <Section heading={translate('settings.hoopAdd')}>
      <FieldRow label={translate('settings.hoopName')}>
        <input type="text" className="settings-hoop-label" placeholder={translate('settings.hoopNamePlaceholder')} aria-label={translate('settings.hoopName')} value={label} onChange={(event) => setLabel(event.target.value)} />
      </FieldRow>
      {size('common.width', widthMm, setWidth)}
      {size('common.height', heightMm, setHeight)}
      <div className="settings-actions">
        <button type="button" className="btn" onClick={add}>
          {translate('settings.hoopAdd')}
        </button>
      </div>
    </Section>
  );
}
