// The symmetry sections of the properties panel: the axis list, the fields
// of the selected axis with its drawing switches, and what the selection
// can do with symmetry (link it, or edit, widen, dissolve, keep its links).
import { useEffect, useMemo } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { Icon } from '../../controls/icons';
import { NumberField } from '../../controls/NumberField';
import { SwitchField } from '../../controls/Switch';
import type { SymmetryAxis } from '../../engine/operations/files';
import { type AxisDraft, symmetryDrawingMode } from '../../editor/view-store';
import { type MessageKey, translate } from '../../messages/i18n';
import {
  KeepAxisSelected,
  type SymmetryDeps,
  addAxis,
  deleteAxis,
  projectAxes,
  selectAxis,
  setDrawingMode,
  tabAxis,
} from '../../view/symmetry-view';
import { membersOnAxes, selectionSymmetry } from './symmetry-selection';
import './symmetry-panel.css';

export function SymmetryPanel({ deps }: { readonly deps: SymmetryDeps }) {
  const project = useStore(deps.editor, (s) => s.project);
  const tabId = useStore(deps.editor, (s) => s.activeTabId);
  const symmetry = useStore(deps.view, (s) => s.symmetryByTab[tabId]);
  const error = useStore(deps.editor, (s) => s.symmetryError);
  const axes = projectAxes(project);
  const onlyAxis = useStore(deps.editor, (s) => s.selection.length === 0 && !s.imageSelected) && !!symmetry?.selected;
  const own = tabAxis(project, symmetry);
  return (
    <div className="symmetry-panel" data-section="symmetry">
      <h3 className="section-heading">{translate('symmetry.title')}</h3>
      {axes.length === 0 ? (
        <button type="button" className="btn" onClick={() => addAxis(deps)}>
          {translate('symmetry.addAxis')}
        </button>
      ) : (
        <ul className="symmetry-axes" aria-label={translate('symmetry.axes')}>
          {axes.map((axis) => (
            <AxisRow key={axis.id} deps={deps} axis={axis} selected={onlyAxis && symmetry?.axisId === axis.id} />
          ))}
        </ul>
      )}
      {onlyAxis && own && symmetry?.axisId === own.id && <AxisFields deps={deps} axis={own} tabId={tabId} />}
      <SelectionSection deps={deps} axis={own} tabId={tabId} />
      {error && (
        <p className="symmetry-error" role="alert">
          {translate(error as MessageKey)}
        </p>
      )}
    </div>
  );
}

function AxisRow({ deps, axis, selected }: { deps: SymmetryDeps; axis: SymmetryAxis; selected: boolean }) {
  const edit = (changes: Partial<SymmetryAxis>) => deps.editor.getState().editSymmetryAxis(axis.id, changes);
  return (
    <li className={selected ? 'symmetry-axis-row is-selected' : 'symmetry-axis-row'} data-axis={axis.id}>
      <button type="button" className="symmetry-axis-name" aria-pressed={selected} onClick={() => selectAxis(deps, axis.id)}>
        {translate('symmetry.axis')}
      </button>
      <button
        type="button"
        className="icon-btn"
        aria-pressed={axis.visible}
        title={translate('symmetry.visibility')}
        aria-label={translate('symmetry.visibility')}
        onClick={() => edit({ visible: !axis.visible })}
      >
        <Icon name={axis.visible ? 'eye' : 'eyeOff'} />
      </button>
      <button
        type="button"
        className="icon-btn"
        aria-pressed={axis.locked}
        title={translate('symmetry.lock')}
        aria-label={translate('symmetry.lock')}
        onClick={() => edit({ locked: !axis.locked })}
      >
        <Icon name={axis.locked ? 'lockClosed' : 'lockOpen'} />
      </button>
    </li>
  );
}

function AxisFields({ deps, axis: stored, tabId }: { deps: SymmetryDeps; axis: SymmetryAxis; tabId: string }) {
  const busy = useStore(deps.view, (s) => s.canvasBusy);
  const symmetry = useStore(deps.view, (s) => s.symmetryByTab[tabId]);
  // The fields show the stored axis: a typed value is the field's own text
  // until it commits, and the draft only draws it on the canvas meanwhile.
  const axis = stored;
  const disabled = stored.locked || busy;
  const mode = symmetryDrawingMode(symmetry);
  const draft = (build: (value: number) => Partial<SymmetryAxis>) => (value: number | null) =>
    deps.view.getState().setSymmetryAxisDraft(value === null ? null : ({ tabId, axis: { ...stored, ...build(value) } } satisfies AxisDraft));
  const commit = (build: (value: number) => Partial<SymmetryAxis>) => (value: number) => {
    deps.view.getState().setSymmetryAxisDraft(null);
    deps.editor.getState().editSymmetryAxis(stored.id, build(value));
  };
  const drawing = (target: 'copies' | 'joined') => (on: boolean) =>
    setDrawingMode(deps, tabId, on ? target : 'off', KeepAxisSelected.Yes);
  return (
    <div className="symmetry-fields">
      <FieldRow label={translate('symmetry.count')}>
        <NumberField label={translate('symmetry.count')} value={axis.count} min={1} max={12} step={1} digits={0} disabled={disabled}
          onDraftChange={draft((count) => ({ count }))} onCommit={commit((count) => ({ count }))} />
      </FieldRow>
      <FieldRow label={translate('symmetry.angle')}>
        <NumberField label={translate('symmetry.angle')} value={axis.angleDeg} min={-360} max={360} step={1} digits={1} unit="°" disabled={disabled}
          onDraftChange={draft((angleDeg) => ({ angleDeg }))} onCommit={commit((angleDeg) => ({ angleDeg }))} />
      </FieldRow>
      <FieldRow label={translate('symmetry.x')}>
        <NumberField label={translate('symmetry.x')} value={axis.center.x} min={-10000} max={10000} step={0.1} digits={2} disabled={disabled}
          onDraftChange={draft((x) => ({ center: { x, y: stored.center.y } }))} onCommit={commit((x) => ({ center: { x, y: stored.center.y } }))} />
      </FieldRow>
      <FieldRow label={translate('symmetry.y')}>
        <NumberField label={translate('symmetry.y')} value={axis.center.y} min={-10000} max={10000} step={0.1} digits={2} disabled={disabled}
          onDraftChange={draft((y) => ({ center: { x: stored.center.x, y } }))} onCommit={commit((y) => ({ center: { x: stored.center.x, y } }))} />
      </FieldRow>
      <SwitchField label={translate('symmetry.drawing.copies')} checked={mode === 'copies'} disabled={busy} onChange={drawing('copies')} />
      <SwitchField label={translate('symmetry.joined.draw')} checked={mode === 'joined'} disabled={busy} onChange={drawing('joined')} />
      <p className="symmetry-hint">{translate('symmetry.axisHint', { n: 2 * axis.count })}</p>
      <button type="button" className="btn btn-danger" disabled={stored.locked} onClick={() => deleteAxis(deps, stored.id)}>
        {translate('symmetry.deleteAxis')}
      </button>
    </div>
  );
}

function SelectionSection({ deps, axis, tabId }: { deps: SymmetryDeps; axis: SymmetryAxis | null; tabId: string }) {
  const project = useStore(deps.editor, (s) => s.project);
  const selection = useStore(deps.editor, (s) => s.selection);
  const previewValue = useStore(deps.view, (s) => s.symmetryPreview);
  const state = useMemo(() => selectionSymmetry(deps.core, project, selection, axis), [deps.core, project, selection, axis]);
  const previewing = !!previewValue && previewValue.tabId === tabId;

  // The preview belongs to one selection on one tab.
  useEffect(() => () => deps.view.getState().setSymmetryPreview(null), [deps.view, selection, tabId]);
  useEffect(() => {
    if (!previewing) return;
    const onKey = (event: KeyboardEvent) => event.key === 'Escape' && deps.view.getState().setSymmetryPreview(null);
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [deps.view, previewing]);

  const editor = deps.editor.getState();
  if (state.kind === 'none') return null;
  if (state.kind === 'linked') {
    return (
      <div className="symmetry-selection">
        <p className="symmetry-hint">{translate('symmetry.linkedHint')}</p>
        <div className="symmetry-actions">
          <button type="button" className="btn" onClick={() => selectAxis(deps, state.axisIds[0]!)}>{translate('symmetry.editAxis')}</button>
          <button type="button" className="btn" onClick={() => editor.setSelection(membersOnAxes(project, state.axisIds))}>{translate('symmetry.selectAll')}</button>
          <button type="button" className="btn" onClick={() => editor.unlinkSymmetry(state.linkIds)}>{translate('symmetry.dissolve')}</button>
          <button type="button" className="btn" title={translate('symmetry.retainHint')} onClick={() => editor.retainSymmetrySelection()}>
            {translate('symmetry.retain')}
          </button>
        </div>
      </div>
    );
  }
  if (state.kind === 'refused') return <p className="symmetry-hint">{translate(state.key as MessageKey)}</p>;
  const togglePreview = () =>
    deps.view.getState().setSymmetryPreview(previewing ? null : { tabId, axisId: axis!.id, sourceIds: [...selection] });
  return (
    <div className="symmetry-selection">
      <div className="symmetry-actions">
        <button type="button" className="btn" aria-pressed={previewing} onClick={togglePreview}>{translate('symmetry.preview')}</button>
        <button
          type="button"
          className="btn btn-primary"
          onClick={() => {
            deps.view.getState().setSymmetryPreview(null);
            editor.linkSymmetry(axis!.id, selection);
          }}
        >
          {translate('symmetry.create')}
        </button>
      </div>
      {previewing && state.overlaps > 0 && <p className="symmetry-hint">{translate('symmetry.overlap')}</p>}
    </div>
  );
}
