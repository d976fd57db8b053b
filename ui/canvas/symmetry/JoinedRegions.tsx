// The connected-shape drawing region on the canvas: the shading that dims
// everything outside the active region, and the region buttons around the
// hoop that choose, lock and unlock it. The buttons are placed once per
// region setting (region-buttons.ts) and then ride along with the view.
import { type KeyboardEvent, useRef } from 'react';
import { useStore } from 'zustand';
import { Icon } from '../../controls/icons';
import type { SymmetryAxis } from '../../engine/operations/files';
import type { EditorStore } from '../../editor/store/editor-store';
import type { ViewStore } from '../../editor/view-store';
import type { Hoop } from '../../model/project';
import type { Point } from '../../model/path';
import type { Viewport } from '../../editor/view-store';
import { translate } from '../../messages/i18n';
import { type CanvasSize, drawingToElement, elementToDrawing, hoopBox, toCanvas, toDesign } from '../../view/view-transform';
import { type RegionButton, placeRegionButtons, moveRegionButton } from './region-buttons';
import { drawingAxis, holdRegion, tapRegion } from '../../view/symmetry-view';
import { useHoldPress } from './use-hold-press';

export interface JoinedRegion {
  readonly tabId: string;
  readonly axis: SymmetryAxis;
  readonly sector: number;
  readonly locked: boolean;
}

/** The active tab's connected-shape region, with the axis as it is being dragged. */
export function useJoinedRegion(editor: EditorStore, view: ViewStore): JoinedRegion | null {
  const tabId = useStore(editor, (s) => s.activeTabId);
  const project = useStore(editor, (s) => s.project);
  const symmetry = useStore(view, (s) => s.symmetryByTab[tabId]);
  const draft = useStore(view, (s) => s.symmetryAxisDraft);
  if (!symmetry?.joined) return null;
  const stored = drawingAxis(project, symmetry);
  if (!stored) return null;
  const axis = draft && draft.tabId === tabId && draft.axis.id === stored.id ? draft.axis : stored;
  const sector = symmetry.sector!;
  if (sector < 0 || sector >= 2 * axis.count) return null;
  return { tabId, axis, sector, locked: !!symmetry.regionLocked };
}

const rayAngle = (axis: SymmetryAxis, k: number) => ((axis.angleDeg + (k * 180) / axis.count) * Math.PI) / 180;
const along = (c: Point, angle: number, r: number): Point => ({ x: c.x + Math.cos(angle) * r, y: c.y + Math.sin(angle) * r });
const pts = (points: readonly Point[]) => points.map((p) => `${p.x},${p.y}`).join(' ');

/** The region as a polygon reaching `r` millimetres from the centre, and its boundary rays. */
function regionOutline(axis: SymmetryAxis, sector: number, r: number): { area: Point[]; border: Point[] } {
  const c = axis.center;
  const a = rayAngle(axis, sector);
  if (axis.count === 1) {
    // A half-plane: the line through the centre and everything on the ray's left-hand (positive) side.
    const from = along(c, a + Math.PI, r);
    const to = along(c, a, r);
    const normal = a + Math.PI / 2;
    return { area: [from, to, along(to, normal, r), along(from, normal, r)], border: [from, to] };
  }
  const b = rayAngle(axis, sector + 1);
  return { area: [c, along(c, a, r), along(c, b, r)], border: [along(c, a, r), c, along(c, b, r)] };
}

interface ShadeProps {
  readonly region: JoinedRegion;
  readonly viewport: Viewport;
  readonly frame: CanvasSize;
  readonly dark: boolean;
}

/** Drawn in design millimetres inside the view's transform, over the stitches and objects. */
export function RegionShade({ region, viewport, frame, dark }: ShadeProps) {
  const px = viewport.scale;
  const corners = [
    toDesign(viewport, { x: 0, y: 0 }),
    toDesign(viewport, { x: frame.width, y: frame.height }),
  ];
  const view = {
    x0: Math.min(corners[0]!.x, corners[1]!.x) - 1,
    y0: Math.min(corners[0]!.y, corners[1]!.y) - 1,
    x1: Math.max(corners[0]!.x, corners[1]!.x) + 1,
    y1: Math.max(corners[0]!.y, corners[1]!.y) + 1,
  };
  const c = region.axis.center;
  const reach = Math.max(...[view.x0, view.x1].flatMap((x) => [view.y0, view.y1].map((y) => Math.hypot(x - c.x, y - c.y))));
  // Twice the farthest corner: a wedge of at most 90° still covers the view past its far edge.
  const { area, border } = regionOutline(region.axis, region.sector, 2 * reach + 1);
  const outside = `M${view.x0},${view.y0}H${view.x1}V${view.y1}H${view.x0}Z M${pts(area).replace(/ /g, 'L')}Z`;
  const label = translate('symmetry.joined.active', { n: region.sector + 1 });
  return (
    <g className="ss-joined-shade" pointerEvents="none" role="img" aria-label={label} data-sector={region.sector}>
      <title>{label}</title>
      <path d={outside} fillRule="evenodd" fill="#020712" opacity={dark ? 0.5 : 0.38} />
      <polygon points={pts(area)} fill="#639eff" opacity={dark ? 0.1 : 0.045} />
      <polyline points={pts(border)} fill="none" stroke={dark ? '#07101d' : '#fff'} strokeWidth={5 / px} strokeLinejoin="round" />
      <polyline
        points={pts(border)}
        fill="none"
        stroke="#397ee3"
        strokeWidth={2 / px}
        strokeDasharray={`${7 / px} ${4 / px}`}
        strokeLinejoin="round"
      />
    </g>
  );
}

interface ButtonsProps {
  readonly region: JoinedRegion;
  readonly view: ViewStore;
  readonly hoop: Hoop;
  readonly size: CanvasSize;
  readonly viewport: Viewport;
  readonly quarters: number;
}

interface Placement {
  readonly key: string;
  readonly scale: number;
  readonly buttons: readonly RegionButton[];
  /** Each button's anchor in design millimetres, so it can follow the view. */
  readonly anchors: readonly Point[];
}

/** The region buttons where the view now shows them, placed anew only when the region setting changes. */
function useRegionButtons({ region, hoop, size, viewport, quarters }: ButtonsProps): RegionButton[] {
  const placement = useRef<Placement | null>(null);
  const toScreen = (p: Point) => drawingToElement(toCanvas(viewport, p), size, quarters);
  const { axis } = region;
  const small = size.width < 48 || size.height < 48;
  const key = [region.tabId, axis.id, axis.center.x, axis.center.y, axis.angleDeg, axis.count, region.sector, region.locked, quarters, small].join('|');
  if (placement.current?.key !== key) {
    const box = hoopBox(hoop);
    const [a, b] = [toScreen({ x: box.minX, y: box.minY }), toScreen({ x: box.maxX, y: box.maxY })];
    const centre = toScreen(axis.center);
    const ray = toScreen(along(axis.center, rayAngle(axis, 0), 1));
    const buttons = placeRegionButtons({
      canvas: size,
      frame: { x0: Math.min(a.x, b.x), y0: Math.min(a.y, b.y), x1: Math.max(a.x, b.x), y1: Math.max(a.y, b.y) },
      centre,
      startAngle: Math.atan2(ray.y - centre.y, ray.x - centre.x),
      count: axis.count,
      sector: region.sector,
      locked: region.locked,
    });
    const anchors = buttons.map((button) => toDesign(viewport, elementToDrawing(button.anchor, size, quarters)));
    placement.current = { key, scale: viewport.scale, buttons, anchors };
  }
  const { buttons, anchors, scale } = placement.current!;
  return buttons.map((button, i) => moveRegionButton(button, toScreen(anchors[i]!), viewport.scale / scale));
}

const FOCUS_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End']);

/** Arrow keys, Home and End walk the focus along the buttons, in region order. */
function moveFocus(event: KeyboardEvent<HTMLDivElement>) {
  if (!FOCUS_KEYS.has(event.key)) return;
  event.preventDefault();
  event.stopPropagation();
  const all = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('.ss-joined-zone')];
  const at = all.indexOf(document.activeElement as HTMLButtonElement);
  const forward = event.key === 'ArrowRight' || event.key === 'ArrowDown';
  const next =
    event.key === 'Home' ? 0 : event.key === 'End' ? all.length - 1 : (Math.max(at, 0) + (forward ? 1 : all.length - 1)) % all.length;
  all[next]?.focus();
}

export function RegionButtons(props: ButtonsProps) {
  const buttons = useRegionButtons(props);
  if (buttons.length === 0) return null;
  return (
    <div className="ss-joined-zones" role="group" aria-label={translate('symmetry.joined.zones')} onKeyDown={moveFocus}>
      {buttons.map((button) => (
        <RegionButtonView key={button.sector} button={button} region={props.region} view={props.view} />
      ))}
    </div>
  );
}

function RegionButtonView({ button, region, view }: { button: RegionButton; region: JoinedRegion; view: ViewStore }) {
  const { sector } = button;
  // A hold counts only while tab, axis and active region stay what they were at the press.
  const hold = useHoldPress(
    `${region.tabId}/${region.axis.id}/${region.sector}/${sector}`,
    () => tapRegion(view, region.tabId, sector),
    () => holdRegion(view, region.tabId, sector),
  );
  const active = sector === region.sector;
  const n = sector + 1;
  const label = !active
    ? translate('symmetry.joined.activate', { n })
    : region.locked
      ? `${translate('symmetry.joined.locked', { n })}. ${translate('symmetry.joined.unlockHint')}`
      : translate('symmetry.joined.unlocked', { n });
  const classes = ['ss-joined-zone', active && 'is-active', active && region.locked && 'is-locked', button.lockLeft && 'is-lock-left'];
  return (
    <button
      type="button"
      className={classes.filter(Boolean).join(' ')}
      style={{ left: button.x - (button.lockLeft ? 54 : 22), top: button.y - 22 }}
      data-sector={sector}
      aria-pressed={active}
      aria-label={label}
      title={label}
      {...hold}
    >
      <span className="ss-joined-zone-face">{n}</span>
      {active && <Icon name={region.locked ? 'lockClosed' : 'lockOpen'} />}
    </button>
  );
}
