import { useMemo } from 'react';
import { useStore } from 'zustand';
import { FieldRow } from '../../controls/FieldRow';
import { NumberField } from '../../controls/NumberField';
import { SectionHeading, useSectionOpen } from '../../controls/SectionHeading';
import { SwitchField } from '../../controls/Switch';
import { notAvailable } from '../../actions/not-available';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { useShellContext } from '../../window/shell-context';
import type { ShapeSpec } from '../../engine/operations/files';
import { ShapeSection } from './ShapeSection';

type Spec = Readonly<Record<string, unknown>>;

const isShapeRecord = (value: unknown): value is ShapeSpec =>
  typeof value === 'object' && value !== null && typeof (value as ShapeSpec).shape === 'string' && typeof (value as ShapeSpec).box === 'object';

const num = (value: unknown, fallback: number) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

/** Where a text generator's letters sit on the line it follows, or the button that binds it to one. */
export function TextPathSection({ id, spec }: { id: string; spec: Spec }) {
  const { editor, view } = useShellContext();
  const pending = useStore(view, (s) => s.pendingPathBind === id);
  const open = useSectionOpen('props-text-path');
  const edit = (patch: Spec) => editor.getState().editGenerator(id, patch);
  const togglePick = () => view.getState().setPendingPathBind(pending ? null : id);
  const bound = typeof spec.pathId === 'string' && spec.pathId !== '';
  return (
    <section className="panel-section props-text-path">
      <SectionHeading id="props-text-path">{translate('props.textPath.title')}</SectionHeading>
      {open && bound && (
        <>
          <FieldRow label={translate('props.textPath.align')}>
            <select aria-label={translate('props.textPath.align')} value={String(spec.align ?? 'start')} onChange={(event) => edit({ align: event.target.value })}>
              <option value="start">{translate('props.textPath.alignStart')}</option>
              <option value="center">{translate('props.textPath.alignCenter')}</option>
              <option value="end">{translate('props.textPath.alignEnd')}</option>
            </select>
          </FieldRow>
          <FieldRow label={translate('props.textPath.offset')}>
            <NumberField
              min={-50}
              max={50}
              step={0.1}
              digits={1}
              label={translate('props.textPath.offset')}
              value={num(spec.baselineOffsetMm, 0)}
              onCommit={(mm) => edit({ baselineOffsetMm: mm })}
            />
          </FieldRow>
          <FieldRow label={translate('props.textPath.pathRow')}>
            <span className="props-button-row">
              <button type="button" className="btn" aria-pressed={pending} onClick={togglePick}>
                {translate('props.textPath.rebind')}
              </button>
              <button type="button" className="btn" onClick={() => edit({ pathId: '' })}>
                {translate('props.textPath.unbind')}
              </button>
            </span>
          </FieldRow>
        </>
      )}
      {open && !bound && (
        <button type="button" className="btn" aria-pressed={pending} onClick={togglePick}>
          {translate('props.textPath.bind')}
        </button>
      )}
      {open && (pending || !bound) && <p className="hint">{translate(pending ? 'props.textPath.picking' : 'props.textPath.bindHint')}</p>}
    </section>
  );
}

/** A pattern of motif copies along a path or around a pivot. */
export function PatternSection({ id, spec }: { id: string; spec: Spec }) {
  const { editor, view, core } = useShellContext();
  const pendingPath = useStore(view, (s) => s.pendingPathBind === id);
  const pendingPivot = useStore(view, (s) => s.pendingRadialPick !== null);
  const open = useSectionOpen('props-pattern');
  const edit = (patch: Spec) => editor.getState().editGenerator(id, patch);
  const radial = spec.radial as { pivot?: { x: number; y: number } } | undefined;
  const parts = Array.isArray(spec.parts) ? (spec.parts as Spec[]) : [];
  const guided = parts.some((p) => (p.params as Spec | undefined)?.guidePathId !== undefined) || (spec.params as Spec | undefined)?.guidePathId !== undefined;
  const pivot = radial?.pivot ?? { x: 0, y: 0 };
  const setPivot = (x: number, y: number) => edit({ radial: { ...radial, pivot: { x, y } } });
  const boundPath = useStore(editor, (s) => (typeof spec.pathId === 'string' ? s.project.objects.find((o) => o.id === spec.pathId)?.path : undefined));
  // Copies can only sit on corners a path has; a path no longer there may have any.
  const corners = useMemo(() => !boundPath || core.hasPathCorners(boundPath), [boundPath, core]);

  return (
    <section className="panel-section props-pattern">
      <SectionHeading id="props-pattern" info={radial ? translate('pattern.radial.countHint') : undefined}>
        {translate(radial ? 'pattern.radial.title' : 'props.pattern.title')}
      </SectionHeading>
      {open && (
        <>
          <FieldRow label={translate('props.pattern.count')}>
            <NumberField min={1} max={500} step={1} digits={0} label={translate('props.pattern.count')} value={num(spec.count, 1)} onCommit={(n) => edit({ count: Math.max(1, Math.round(n)) })} />
          </FieldRow>
          <FieldRow label={translate('props.pattern.size')}>
            <NumberField min={0.5} max={200} step={0.1} digits={1} label={translate('props.pattern.size')} value={num(spec.motifSizeMm, 10)} onCommit={(mm) => edit({ motifSizeMm: mm })} />
          </FieldRow>
          {radial ? (
            <>
              <FieldRow label={translate('pattern.radial.pivotX')}>
                <NumberField min={-2000} max={2000} step={0.1} digits={1} adjustable={false} label={translate('pattern.radial.pivotX')} value={pivot.x} onCommit={(x) => setPivot(x, pivot.y)} />
              </FieldRow>
              <FieldRow label={translate('pattern.radial.pivotY')}>
                <NumberField min={-2000} max={2000} step={0.1} digits={1} adjustable={false} label={translate('pattern.radial.pivotY')} value={pivot.y} onCommit={(y) => setPivot(pivot.x, y)} />
              </FieldRow>
            </>
          ) : (
            <>
              <FieldRow label={translate('props.pattern.offset')}>
                <NumberField min={-50} max={50} step={0.1} digits={1} label={translate('props.pattern.offset')} value={num(spec.pathOffsetMm, 0)} onCommit={(mm) => edit({ pathOffsetMm: mm })} />
              </FieldRow>
              <SwitchField label={translate('props.pattern.rotateLabel')} checked={spec.rotate === true} onChange={(on) => edit({ rotate: on })} />
              <FieldRow label={translate('props.pattern.pitch')} info={translate('props.pattern.pitchHint')}>
                <NumberField min={-180} max={180} step={15} digits={0} unit="°" label={translate('props.pattern.pitch')} value={num(spec.pitchDeg, 0)} onCommit={(deg) => edit({ pitchDeg: deg })} />
              </FieldRow>
              <FieldRow label={translate('props.pattern.turn')} info={translate('props.pattern.turnHint')}>
                <NumberField min={-180} max={180} step={15} digits={0} unit="°" label={translate('props.pattern.turn')} value={num(spec.rotateStepDeg, 0)} onCommit={(deg) => edit({ rotateStepDeg: deg })} />
              </FieldRow>
              <SwitchField
                label={translate('props.pattern.cornerLabel')}
                info={translate(corners ? 'props.pattern.cornerHint' : 'props.pattern.cornerNoneHint')}
                checked={spec.cornerFill === true}
                disabled={!corners}
                onChange={(on) => edit({ cornerFill: on })}
              />
            </>
          )}
          {parts.map((part, index) =>
            isShapeRecord(part.shape) ? (
              <ShapeSection
                key={index}
                spec={part.shape}
                gripLock={false}
                write={(params) => {
                  // The part's outline is its shape's, so both change together.
                  const shape = { ...(part.shape as ShapeSpec), params };
                  edit({ parts: parts.map((p, i) => (i === index ? { ...p, shape, path: core.shapePath(shape) } : p)) });
                }}
              />
            ) : null,
          )}
          <SwitchField
            label={translate('props.pattern.rotateFill')}
            info={translate(guided ? 'props.pattern.rotateFillGuidedHint' : 'props.pattern.rotateFillHint')}
            checked={spec.rotateFill === true}
            disabled={guided}
            onChange={(on) => edit({ rotateFill: on ? true : undefined })}
          />
          <div className="props-button-stack">
            {radial ? (
              <>
                <button type="button" className="btn" onClick={() => setPivot(0, 0)}>
                  {translate('pattern.radial.frame')}
                </button>
                <button
                  type="button"
                  className="btn"
                  aria-pressed={pendingPivot}
                  onClick={() => {
                    editor.getState().setTool('select');
                    view.getState().setPendingRadialPick(pendingPivot ? null : { genId: id });
                  }}
                >
                  {translate(pendingPivot ? 'common.cancel' : 'pattern.radial.pick')}
                </button>
              </>
            ) : (
              <FieldRow label={translate('props.textPath.pathRow')}>
                <button type="button" className="btn" aria-pressed={pendingPath} onClick={() => view.getState().setPendingPathBind(pendingPath ? null : id)}>
                  {translate('props.textPath.rebind')}
                </button>
              </FieldRow>
            )}
            {pendingPath && <p className="hint">{translate('props.textPath.picking')}</p>}
            <button type="button" className="btn" onClick={() => editor.getState().dissolveGenerator(id)}>
              {translate('props.pattern.bake')}
            </button>
            <button type="button" className="btn btn-danger" onClick={() => editor.getState().deleteGenerator(id)}>
              {translate('props.pattern.remove')}
            </button>
          </div>
        </>
      )}
    </section>
  );
}

/** Ways to arrange copies of the selection: in rows, around the hoop centre or a picked pivot, along a path. */
export function ArrangementsSection({ objects }: { objects: readonly DesignObject[] }) {
  const context = useShellContext();
  const { editor, view } = context;
  const pendingPivot = useStore(view, (s) => s.pendingRadialPick !== null);
  const pendingMotif = useStore(view, (s) => s.pendingPatternMotif !== null);
  const open = useSectionOpen('props-arrange');
  const ids = objects.map((o) => o.id);
  return (
    <section className="panel-section props-arrange">
      <SectionHeading id="props-arrange" info={translate('pattern.radial.makeHint')}>
        {translate('props.pattern.makeTitle')}
      </SectionHeading>
      {open && (
        <div className="props-button-stack">
          <button
            type="button"
            className="btn"
            onClick={() => {
              view.getState().setPendingPatternMotif(null);
              view.getState().setPendingRadialPick(null);
              if (context.sessions) context.sessions.linear.getState().open();
              else notAvailable(context);
            }}
          >
            {translate('linear.title')}
          </button>
          <button type="button" className="btn" onClick={() => editor.getState().createRadialPattern(ids, { x: 0, y: 0 })}>
            {translate('pattern.radial.frame')}
          </button>
          <button
            type="button"
            className="btn"
            aria-pressed={pendingPivot}
            onClick={() => {
              editor.getState().setTool('select');
              view.getState().setPendingRadialPick(pendingPivot ? null : { ids });
            }}
          >
            {translate(pendingPivot ? 'common.cancel' : 'pattern.radial.pick')}
          </button>
          {pendingPivot && <p className="hint">{translate('pattern.radial.pickHint')}</p>}
          <button type="button" className="btn" aria-pressed={pendingMotif} onClick={() => view.getState().setPendingPatternMotif(pendingMotif ? null : ids)}>
            {translate('props.pattern.make')}
          </button>
          {pendingMotif && <p className="hint">{translate('props.pattern.picking')}</p>}
        </div>
      )}
    </section>
  );
}
