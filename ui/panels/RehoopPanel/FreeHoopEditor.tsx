import { useMemo, useState } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { InfoDot } from '../../controls/InfoDot';
import { NumberField } from '../../controls/NumberField';
import { type Bounds, objectBounds } from '../../editor/edits/edit';
import { formatNumber, translate } from '../../messages/i18n';
import type { DesignObject, ManualHoop } from '../../model/project';
import { settingsStore } from '../../model/settings/settings-store';
import { useShellContext } from '../../window/shell-context';
import { HOOP_MARGIN_MM, type HoopSize, hoopAround, hoopChoices, markCentres, markColourOf, markPointByHand, resized, sizeOptions, turned } from './free-hoops';
import { ActionButton } from './ActionButton';

const HOOP_WHOLE = 'fonts.hoopWhole';
/** Shared marks closer than this line the fabric up poorly; core reports such hoops as tight. */
const MARK_SPACING_MM = 40;
const CUSTOM = 'custom';

const mm = (n: number) => formatNumber(n, 1);
const isStitched = (o: DesignObject) => o.visible && !o.registration && o.params.mode !== 'none';
const refusedWhole = (error: unknown) =>
  (error as { messageKey?: string })?.messageKey === HOOP_WHOLE || (error instanceof Error && error.message.includes(HOOP_WHOLE));

/** The free hoops of the layout, one entry each, and the ways to place hoops and marks. */
export function FreeHoopEditor() {
  const { core, editor, view } = useShellContext();
  const project = useStore(editor, (s) => s.project);
  const selection = useStore(editor, (s) => s.selection);
  const multiHoop = useStore(view, (s) => s.multiHoop);
  const hoops = useStore(settingsStore, (s) => s.hoops);
  const [wholeWarning, setWholeWarning] = useState(false);
  const [markReport, setMarkReport] = useState<{ unresolved: readonly number[]; tight: readonly number[] } | null>(null);
  const [customFor, setCustomFor] = useState<number | null>(null);
  const [custom, setCustom] = useState<HoopSize>({ w: 100, h: 100 });

  const manualHoops = project.manualHoops ?? [];
  const choices = useMemo(() => hoopChoices(hoops, project.hoop), [hoops, project.hoop]);
  const selected = useMemo(
    () => project.objects.filter((o) => selection.includes(o.id) && !o.registration),
    [project.objects, selection],
  );
  const selectionBox = useMemo(() => (selected.length ? objectBounds({ core }, selected) : null), [core, selected]);
  const stitchedBoxes = useMemo(
    () => project.objects.filter(isStitched).map((o) => objectBounds({ core }, [o])).filter((b): b is Bounds => b !== null),
    [core, project.objects],
  );
  const tooBig =
    selectionBox !== null &&
    (selectionBox.maxX - selectionBox.minX > project.hoop.widthMm || selectionBox.maxY - selectionBox.minY > project.hoop.heightMm);

  const placeAroundSelection = () => selectionBox && editor.getState().addManualHoop(hoopAround(core, selectionBox, choices));
  const placePerGroup = () => editor.getState().setManualHoops(core.autoFreeHoops(project.objects, choices, HOOP_MARGIN_MM).map(({ x, y, w, h }) => ({ x, y, w, h })));

  // The free hoops in stitching order, objects kept whole; null (with the warning) when a letter fits no hoop.
  const hoopOrder = () => {
    const cells = core.multiHoopCells(project.objects, project.hoop, manualHoops, { ...multiHoop, mode: 'manual' });
    try {
      const order = core.splitIntoHoops(project.objects, cells, multiHoop.hoopOverlapMm, multiHoop.stitchOverlapMm, true, true).map((f) => f.cell);
      setWholeWarning(false);
      return order;
    } catch (error) {
      if (!refusedWhole(error)) throw error;
      setWholeWarning(true);
      return null;
    }
  };

  const addMarkByHand = () => {
    const order = hoopOrder();
    if (!order) return;
    const design = objectBounds({ core }, project.objects.filter((o) => !o.registration));
    const mark = core.registrationMark(markPointByHand(order, markCentres(core, project), design), markColourOf(project));
    editor.getState().addObjects([mark]);
    editor.getState().setSelection([mark.id]);
  };

  const placeMarks = () => {
    const order = hoopOrder();
    if (!order) return;
    const placed = core.placeRegistrationMarks(order, stitchedBoxes, markCentres(core, project));
    const colour = markColourOf(project);
    if (placed.points.length > 0) editor.getState().addObjects(placed.points.map((p) => core.registrationMark(p, colour)));
    setMarkReport({ unresolved: placed.unresolved, tight: placed.tight });
  };

  return (
    <div className="free-hoops">
      {wholeWarning && <p className="hint rehoop-warning" role="alert">{translate(HOOP_WHOLE)}</p>}
      <div className="rehoop-actions">
        <ActionButton label="props.multiHoopAroundSel" info="props.multiHoopManualHint" disabled={selected.length === 0} onClick={placeAroundSelection} />
        <ActionButton label="props.multiHoopPerGroup" onClick={placePerGroup} />
      </div>
      {tooBig && (
        <p className="hint rehoop-warning">
          {translate('props.multiHoopSelTooBig', { w: mm(project.hoop.widthMm), h: mm(project.hoop.heightMm) })}
        </p>
      )}
      {manualHoops.length === 0 ? (
        <p className="hint">{translate('props.multiHoopNoneYet')}</p>
      ) : (
        <>
          <p className="rehoop-count">{translate('props.multiHoopManualCount', { n: manualHoops.length })}</p>
          <ol className="free-hoop-list">
            {manualHoops.map((hoop, i) => (
              <FreeHoopEntry
                key={i}
                index={i}
                hoop={hoop}
                options={sizeOptions(hoops, project.hoop, hoop, stitchedBoxes)}
                custom={customFor === i ? custom : null}
                onCustomOpen={(open) => setCustomFor(open ? i : null)}
                onCustomChange={setCustom}
              />
            ))}
          </ol>
        </>
      )}
      <div className="rehoop-actions">
        <ActionButton label="props.multiHoopAutoMarks" onClick={placeMarks} />
        <ActionButton label="props.multiHoopAddMarkByHand" info="props.multiHoopMarkChainHint" onClick={addMarkByHand} />
      </div>
      {markReport && markReport.unresolved.length > 0 && (
        <p className="hint rehoop-warning">{translate('props.multiHoopMarkWarn', { frames: markReport.unresolved.join(', ') })}</p>
      )}
      {markReport && markReport.tight.length > 0 && (
        <p className="hint rehoop-warning">{translate('props.multiHoopMarkTight', { frames: markReport.tight.join(', '), mm: MARK_SPACING_MM })}</p>
      )}
      <span className="rehoop-action">
        <button type="button" className="btn btn-text-danger" disabled={manualHoops.length === 0} onClick={() => editor.getState().setManualHoops([])}>
          {translate('props.multiHoopClearAll')}
        </button>
        <InfoDot text={translate('props.multiHoopExportHint')} label={translate('props.multiHoopTitle')} />
      </span>
    </div>
  );
}

interface EntryProps {
  index: number;
  hoop: ManualHoop;
  options: readonly HoopSize[];
  /** The custom size being typed (the last one typed at first), while this entry is in custom-size editing. */
  custom: HoopSize | null;
  onCustomOpen: (open: boolean) => void;
  onCustomChange: (size: HoopSize) => void;
}

const sizeLabel = (s: HoopSize) => `${mm(s.w)} × ${mm(s.h)} mm`;

function FreeHoopEntry({ index, hoop, options, custom, onCustomOpen, onCustomChange }: EntryProps) {
  const { editor } = useShellContext();
  const n = index + 1;
  const turnedNow = hoop.rot === 90;
  const own = turnedNow ? { w: hoop.h, h: hoop.w } : { w: hoop.w, h: hoop.h };
  const current = options.findIndex((o) => Math.abs(o.w - own.w) < 1e-6 && Math.abs(o.h - own.h) < 1e-6);
  const update = (next: ManualHoop) => editor.getState().updateManualHoop(index, next);
  return (
    <li className="free-hoop">
      <div className="free-hoop-head">
        <span className="free-hoop-name">
          {translate('props.multiHoopHoopN', { n })}
          {turnedNow && <span className="free-hoop-turned">{' ↻90°'}</span>}
        </span>
        <button
          type="button"
          className={`btn btn-icon${turnedNow ? ' active' : ''}`}
          aria-pressed={turnedNow}
          title={translate('props.multiHoopRotate')}
          onClick={() => update(turned(hoop))}
        >
          ↻90°
        </button>
        <button type="button" className="btn btn-text-danger" onClick={() => editor.getState().removeManualHoop(index)}>
          {translate('props.multiHoopRemove')}
        </button>
      </div>
      <FieldRow label={translate('props.hoop')}>
        <select
          aria-label={translate('props.multiHoopHoopSize', { n })}
          value={custom ? CUSTOM : String(current)}
          onChange={(event) => {
            if (event.target.value === CUSTOM) return onCustomOpen(true);
            onCustomOpen(false);
            update(resized(hoop, options[Number(event.target.value)]!));
          }}
        >
          {options.map((o, i) => (
            <option key={i} value={i}>
              {sizeLabel(o)}
            </option>
          ))}
          <option value={CUSTOM}>{translate('props.multiHoopCustomSize')}</option>
        </select>
      </FieldRow>
      {custom && (
        <div className="free-hoop-custom">
          {(['w', 'h'] as const).map((axis) => (
            <FieldRow key={axis} label={translate(axis === 'w' ? 'props.multiHoopCustomW' : 'props.multiHoopCustomH')}>
              <NumberField
                value={custom[axis]}
                min={10}
                max={1000}
                step={5}
                digits={1}
                adjustable={false}
                label={translate(axis === 'w' ? 'props.multiHoopCustomW' : 'props.multiHoopCustomH')}
                onCommit={(v) => onCustomChange({ ...custom, [axis]: v })}
              />
            </FieldRow>
          ))}
          <button
            type="button"
            className="btn btn-primary"
            onClick={() => {
              update(resized(hoop, custom));
              onCustomOpen(false);
            }}
          >
            {translate('props.multiHoopCustomDone')}
          </button>
        </div>
      )}
    </li>
  );
}

