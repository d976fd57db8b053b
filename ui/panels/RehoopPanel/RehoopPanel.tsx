import { useMemo } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { SwitchField } from '../../controls/Switch';
import { objectBounds } from '../../editor/edits/edit';
import type { MultiHoopView } from '../../model/multi-hoop';
import { translate } from '../../messages/i18n';
import { settingsStore } from '../../model/settings/settings-store';
import { useShellContext } from '../../window/shell-context';
import { ActionButton } from './ActionButton';
import { FreeHoopEditor } from './FreeHoopEditor';
import { markCentres, markColourOf } from './free-hoops';
import '../DesignPanel/design-panel.css';
import './rehoop-panel.css';

/** The re-hooping layout of a design larger than its hoop: grid or free hoops, overlaps and marks. */
export function RehoopPanel() {
  const { view } = useShellContext();
  const multiHoop = useStore(view, (s) => s.multiHoop);
  if (!multiHoop.enabled) return null;
  return (
    <div className="rehoop-panel">
      <section className="panel-section">
        <h3 className="section-title">{translate('props.multiHoopTitle')}</h3>
        <ModeSwitch mode={multiHoop.mode} />
        {multiHoop.mode === 'grid' ? <GridLayout multiHoop={multiHoop} /> : <><OverlapFields multiHoop={multiHoop} /><FreeHoopEditor /></>}
      </section>
    </div>
  );
}

function ModeSwitch({ mode }: { mode: MultiHoopView['mode'] }) {
  const { editor, view } = useShellContext();
  const choose = (next: MultiHoopView['mode']) => {
    editor.getState().setMultiHoopMode(next);
    view.getState().setMultiHoop({ mode: next });
  };
  return (
    <div className="rehoop-mode" role="radiogroup" aria-label={translate('props.multiHoopModeLabel')}>
      {(['grid', 'manual'] as const).map((m) => (
        <button key={m} type="button" role="radio" aria-checked={mode === m} className={mode === m ? 'active' : ''} onClick={() => choose(m)}>
          {translate(m === 'grid' ? 'props.multiHoopModeGrid' : 'props.multiHoopModeManual')}
        </button>
      ))}
    </div>
  );
}

/** The overlaps and keep-whole switch: each change is the new default and the layout's value at once. */
export function OverlapFields({ multiHoop }: { multiHoop: MultiHoopView }) {
  const { view } = useShellContext();
  const settings = settingsStore.getState();
  const setHoopOverlap = (mm: number) => {
    settings.set('multiHoopOverlapMm', mm);
    if (multiHoop.stitchOverlapMm > mm) settings.set('stitchOverlapMm', mm);
    view.getState().setMultiHoop({ hoopOverlapMm: mm });
  };
  return (
    <>
      <FieldRow label={translate('settings.hoopOverlap')} info={translate('settings.hoopOverlapHint')}>
        <NumberField value={multiHoop.hoopOverlapMm} min={8} max={60} step={2} digits={0} label={translate('settings.hoopOverlap')} onCommit={(mm) => setHoopOverlap(Math.round(mm))} />
      </FieldRow>
      <SwitchField
        label={translate('props.multiHoopKeepWhole')}
        info={translate('props.multiHoopKeepWholeHint')}
        checked={multiHoop.keepWhole}
        onChange={(on) => {
          settings.set('multiHoopKeepWhole', on);
          view.getState().setMultiHoop({ keepWhole: on });
        }}
      />
      <FieldRow label={translate('settings.stitchOverlap')} info={translate('settings.stitchOverlapHint')}>
        <NumberField
          value={multiHoop.stitchOverlapMm}
          min={0}
          max={multiHoop.hoopOverlapMm}
          step={1}
          digits={0}
          label={translate('settings.stitchOverlap')}
          onCommit={(mm) => {
            const next = Math.min(Math.round(mm), multiHoop.hoopOverlapMm);
            settings.set('stitchOverlapMm', next);
            view.getState().setMultiHoop({ stitchOverlapMm: next });
          }}
        />
      </FieldRow>
    </>
  );
}

function GridLayout({ multiHoop }: { multiHoop: MultiHoopView }) {
  const { core, editor, view } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const cells = useMemo(() => core.multiHoopCells(project.objects, project.hoop, [], multiHoop), [core, project.objects, project.hoop, multiHoop]);
  if (cells.length <= 1) return <p className="hint">{translate('props.multiHoopFits')}</p>;
  const columns = new Set(cells.map((c) => c.col)).size;
  const rows = new Set(cells.map((c) => c.row)).size;
  const offset = multiHoop.offsetMm;
  const centre = () => {
    editor.getState().setMultiHoopOffset({ x: 0, y: 0 });
    view.getState().setMultiHoop({ offsetMm: { x: 0, y: 0 } });
  };
  const addMark = () => {
    const at = core.gridRegistrationPoint(cells, markCentres(core, project), objectBounds({ core }, project.objects.filter((o) => !o.registration)) ?? { minX: 0, minY: 0, maxX: 0, maxY: 0 });
    if (!at) return;
    editor.getState().addObjects([core.registrationMark(at, markColourOf(project))]);
    editor.getState().setSelection([]);
  };
  return (
    <>
      <p className="rehoop-count">{translate('props.multiHoopCount', { n: cells.length, c: columns, r: rows })}</p>
      <OverlapFields multiHoop={multiHoop} />
      <div className="rehoop-actions">
        <ActionButton label="props.multiHoopCenterSeam" info="props.multiHoopSeamDrag" disabled={offset.x === 0 && offset.y === 0} onClick={centre} />
        <ActionButton label="props.multiHoopAddMark" info="props.multiHoopMarkHint" onClick={addMark} />
      </div>
    </>
  );
}
