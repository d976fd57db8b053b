import { useLayoutEffect, useRef, useState } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { CancelFooter, ModalShell } from '../../controls/ModalShell';
import { NumberField } from '../../controls/NumberField';
import { translate } from '../../messages/i18n';
import { hoopDisplayName, settingsStore } from '../../model/settings/settings-store';
import { useShellContext } from '../../window/shell-context';
import { CUSTOM_MAX_MM, CUSTOM_MIN_MM, type HoopChoice, chosenHoop, customSide, preselectedHoop } from './hoop-choice';
import './hoop-dialog.css';

/** Chooses the design's hoop from the settings' list or as a custom size; nothing changes before "Apply". */
export function HoopDialog({ onClose }: { onClose: () => void }) {
  const { editor } = useShellContext();
  const hoops = useStore(settingsStore, (s) => s.hoops);
  const current = useStore(editor, (s) => s.project.hoop);
  const [choice, setChoice] = useState<HoopChoice>(() => preselectedHoop(hoops, current));
  // The custom fields start at the design's size and keep what was typed while a listed row is chosen.
  const [custom, setCustom] = useState(() => ({ widthMm: customSide(current.widthMm), heightMm: customSide(current.heightMm) }));
  const isCustom = choice.kind === 'custom';
  // A long list opens scrolled to the design's hoop.
  const list = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    list.current?.querySelector<HTMLInputElement>('input:checked')?.scrollIntoView?.({ block: 'nearest' });
  }, []);

  const apply = () => {
    const hoop = chosenHoop(hoops, choice);
    if (hoop) editor.getState().setHoop(hoop);
    onClose();
  };
  const setSide = (side: 'widthMm' | 'heightMm', value: number) => {
    const next = { ...custom, [side]: customSide(value) };
    setCustom(next);
    setChoice({ kind: 'custom', ...next });
  };

  return (
    <ModalShell
      title={translate('dlg.hoop.title')}
      onClose={onClose}
      width={420}
      closeOnBackdrop={false}
      footer={<CancelFooter onCancel={onClose} label={translate('common.apply')} onPrimary={apply} />}
    >
      <p className="hoop-current">{translate('dlg.hoop.current', { name: hoopDisplayName(current.name) })}</p>
      <div className="hoop-choices" role="radiogroup" aria-label={translate('dlg.hoop.title')}>
        <div className="hoop-list" ref={list}>
          {hoops.map((hoop, index) => (
            <label key={`${index}:${hoop.name}`} className="hoop-row">
              <input
                type="radio"
                name="hoop"
                checked={choice.kind === 'listed' && choice.index === index}
                onChange={() => setChoice({ kind: 'listed', index })}
              />
              <span>{hoopDisplayName(hoop.name)}</span>
            </label>
          ))}
        </div>
        {/* Outside the scrolling list, so that a custom size and its fields are always in view. */}
        <label className="hoop-row hoop-row-custom">
          <input type="radio" name="hoop" checked={isCustom} onChange={() => setChoice({ kind: 'custom', ...custom })} />
          <span>{translate('dlg.hoop.custom')}</span>
        </label>
      </div>
      {isCustom && (
        <div className="hoop-custom">
          <FieldRow label={translate('common.width')}>
            <NumberField
              label={translate('common.width')}
              value={custom.widthMm}
              min={CUSTOM_MIN_MM}
              max={CUSTOM_MAX_MM}
              step={10}
              digits={0}
              unit="mm"
              onCommit={(value) => setSide('widthMm', value)}
            />
          </FieldRow>
          <FieldRow label={translate('common.height')}>
            <NumberField
              label={translate('common.height')}
              value={custom.heightMm}
              min={CUSTOM_MIN_MM}
              max={CUSTOM_MAX_MM}
              step={10}
              digits={0}
              unit="mm"
              onCommit={(value) => setSide('heightMm', value)}
            />
          </FieldRow>
        </div>
      )}
    </ModalShell>
  );
}
