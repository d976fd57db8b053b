// An in-the-hoop object drawn as its construction. Unselected, the outline
// shows with its openings left out; selected, the cutting outline, the
// envelope's folds, the attached parts, the seam runs, the fix line and each
// opening's gap come on top, with handles that move the openings and the
// attachment points along the outline. Widths are screen pixels divided by
// the view scale, so the lines keep their look at every zoom.
import { memo, useMemo, type PointerEvent as ReactPointerEvent } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../../engine/core';
import { translate } from '../../messages/i18n';
import type { Point } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { IthParams } from '../../model/stitch-params';
import type { GestureStore } from '../../tools';
import { pathText } from '../../view/path-text';
import { useIthConstruction } from './ith-construction';
import { ithHandle } from '../../view/ith-handles';

const flatPoints = (xy: Float64Array): Point[] => {
  const out: Point[] = [];
  for (let i = 0; i + 1 < xy.length; i += 2) out.push({ x: xy[i]!, y: xy[i + 1]! });
  return out;
};

const polylineText = (points: readonly Point[], closed = false): string =>
  points.length ? `M${points.map((p) => `${p.x} ${p.y}`).join('L')}${closed ? 'Z' : ''}` : '';

const linesText = (lines: readonly (readonly Point[])[], closed = false) => lines.map((l) => polylineText(l, closed)).join('');

// Answers per params record: the canvas asks on every frame a drag draws.
const computable = new WeakMap<IthParams, boolean>();

/** Whether the engine can compute this kind; the canvas draws only the outline of one it cannot. */
export function ithComputable(core: Core, params: IthParams): boolean {
  let known = computable.get(params);
  if (known === undefined) {
    try {
      core.ithAvailability({ params });
      known = true;
    } catch {
      known = false;
    }
    computable.set(params, known);
  }
  return known;
}

interface OutlineProps {
  readonly core: Core;
  readonly object: DesignObject;
  readonly params: IthParams;
  readonly hex: string;
  readonly px: number;
  readonly opacity: number;
}

/** The outline with the openings left out, or the whole path where they do not fit. */
export const IthOutline = memo(function IthOutline({ core, object, params, hex, px, opacity }: OutlineProps) {
  const d = useMemo(
    () => linesText(core.ithOpenOutline(object.path, params.openings).map(flatPoints)),
    [core, object.path, params.openings],
  );
  return <path className="ith-outline" d={d || pathText(object.path)} fill="none" stroke={hex} strokeWidth={1.5 / px} opacity={opacity} />;
});

export interface IthOverlayProps {
  readonly core: Core;
  readonly object: DesignObject;
  /** Every object of the design, for the parts attached to this one. */
  readonly objects: readonly DesignObject[];
  readonly hex: string;
  readonly px: number;
  readonly touch: boolean;
  /** Whether its handles take presses (the select tool's). */
  readonly handles: boolean;
  readonly gesture: GestureStore;
  readonly onHandle: (handle: string, event: ReactPointerEvent<Element>) => void;
}

/** What a selected in-the-hoop object shows on top of the canvas. */
export function IthOverlay({ core, object, objects, hex, px, touch, handles, gesture, onHandle }: IthOverlayProps) {
  const working = useStore(gesture, (s) => (s.ithWorking?.objectId === object.id ? s.ithWorking.params : null));
  const params = working ?? (object.params as IthParams);
  const built = useIthConstruction(object.path, params, true);
  const waiting = (part: 'seam' | 'cut' | 'front') => built.pending.has(part);
  const gaps = useMemo(() => core.ithOpeningGaps(object.path, params.openings), [core, object.path, params.openings]);
  const parts = useMemo(
    () =>
      (params.attachments ?? []).map((attachment) => {
        const part = objects.find((o) => o.id === attachment.partId);
        try {
          return part ? linesText(core.ithPlacedPart(part, attachment).map(flatPoints), true) : '';
        } catch {
          return '';
        }
      }),
    [core, objects, params.attachments],
  );
  const dash = (a: number, b: number) => `${a / px} ${b / px}`;
  const grow = touch ? 1.6 : 1;
  const editable = handles && !object.locked;
  const press = (handle: string) => (event: ReactPointerEvent<Element>) => onHandle(handle, event);
  return (
    <g className="ith-overlay" data-ith-object={object.id}>
      {built.cut && (
        <path
          className="ith-cut"
          d={linesText(built.cut.lines, true)}
          fill="none"
          stroke="var(--accent)"
          strokeWidth={1 / px}
          strokeDasharray={dash(6, 4)}
          opacity={waiting('cut') ? 0.45 : 0.8}
        />
      )}
      {built.folds && (
        <path className="ith-folds" d={linesText(built.folds.folds)} fill="none" stroke="var(--accent)" strokeWidth={1.5 / px} strokeDasharray={dash(2, 3)} />
      )}
      {(params.attachments ?? []).map((attachment, i) => (
        <g key={`part${i}`}>
          {parts[i] && <path d={parts[i]} fill="none" stroke="var(--accent)" strokeWidth={1 / px} strokeDasharray={dash(5, 4)} />}
          {editable && (
            <circle
              data-handle={ithHandle(object.id, { kind: 'part', index: i })}
              cx={attachment.position.x}
              cy={attachment.position.y}
              r={(6 * grow) / px}
              fill="var(--accent)"
              stroke="#fff"
              strokeWidth={1 / px}
              style={{ cursor: 'move' }}
              onPointerDown={press(ithHandle(object.id, { kind: 'part', index: i }))}
            >
              <title>{translate('ith.parts.position')}</title>
            </circle>
          )}
        </g>
      ))}
      {/* The object's own outline shows the stored openings; a drag shows where they go. */}
      {working && <IthOutline core={core} object={object} params={working} hex={hex} px={px} opacity={0.35} />}
      {built.seam && (
        <path className="ith-seam" d={linesText(built.seam.lines)} fill="none" stroke={hex} strokeWidth={1.5 / px} opacity={waiting('seam') ? 0.5 : 1} />
      )}
      {built.front && (
        <path
          className="ith-front"
          d={linesText(built.front.lines, true)}
          fill="none"
          stroke={hex}
          strokeWidth={1 / px}
          strokeDasharray={dash(2, 3)}
          opacity={waiting('front') ? 0.3 : 0.65}
        />
      )}
      {gaps.map((gap, i) =>
        gap ? (
          <g key={`gap${i}`} className="ith-gap">
            <path d={polylineText(flatPoints(gap.points))} fill="none" stroke="var(--accent)" strokeWidth={3 / px} strokeDasharray={dash(3, 3)} />
            {editable &&
              (['start', 'end', 'center'] as const).map((edge) => {
                const at = gap[edge];
                const handle = ithHandle(object.id, { kind: 'opening', index: i, edge });
                return (
                  <circle
                    key={edge}
                    data-handle={handle}
                    cx={at.x}
                    cy={at.y}
                    r={((edge === 'center' ? 4 : 5) * grow) / px}
                    fill="var(--surface, #fff)"
                    stroke="var(--accent)"
                    strokeWidth={1.5 / px}
                    style={{ cursor: edge === 'center' ? 'move' : 'ew-resize' }}
                    onPointerDown={press(handle)}
                  >
                    <title>{translate(edge === 'center' ? 'ith.opening.position' : 'ith.opening.length')}</title>
                  </circle>
                );
              })}
          </g>
        ) : null,
      )}
    </g>
  );
}
