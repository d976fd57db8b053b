// The stitch-file tab in front: its colour blocks listed in sewing order
// beside the stitches drawn over the hoop. A click on a thread or a row
// selects its block (Shift adds), a finger or pen swiping sideways over the
// rows selects a run of them, and the selected plain blocks carry the
// transform overlay's move, scale and turn handles.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { PointerEvent as ReactPointerEvent, RefObject, WheelEvent as ReactWheelEvent } from 'react';
import { useStore } from 'zustand';
import type { StitchBlock } from '../engine/operations/files';
import type { Viewport } from '../editor/view-store';
import { type CanvasSize, panBy, toCanvas, toDesign, wheelFactor, zoomAt } from '../view/view-transform';
import { TransformOverlay } from '../controls/TransformOverlay';
import type { Affine, Point } from '../controls/transform-gesture';
import { useSwipeSelection } from '../controls/swipe-selection';
import { paintInstances } from '../preview/thread-paint';
import type { InstanceBuffers } from '../preview/instance-buffers';
import { defaultHoop } from '../model/settings/settings-store';
import { translate } from '../messages/i18n';
import { WorkBusy } from './WorkBusy';
import { StitchShapeFloating } from '../panels/ObjectList/StitchShapePanel';
import { StitchPreviewPane } from './stitch-preview/StitchPreviewPane';
import { useShellContext } from '../window/shell-context';
import {
  HIT_TOLERANCE_PX,
  blockAt,
  blockInstances,
  blockOutline,
  blocksBounds,
  clickSelection,
  stitchViewFit,
  swipeSelection,
  transformableBlocks,
  transformedDoc,
} from '../machine-export/stitch-view';
import './stitch-file-view.css';

/** A press that moves less than this is a click; more pans the view. */
const CLICK_SLOP_PX = 4;

export function StitchFileView() {
  const { stitchFiles } = useShellContext();
  const tab = useStore(stitchFiles, (s) => s.active());
  const busy = useStore(stitchFiles, (s) => s.liveWorkBusy);
  if (!tab) return <section className="stitch-file-view canvas-wrap" />;
  const select = (ids: readonly string[]) => stitchFiles.getState().setSelection(ids);
  return (
    <section className="stitch-file-view canvas-wrap" data-stitch-tab={tab.id}>
      <BlockList blocks={tab.doc.blocks} selected={tab.selectedIds} onSelect={select} />
      <StitchStage
        key={tab.id}
        blocks={tab.doc.blocks}
        selected={tab.selectedIds}
        busy={busy}
        onSelect={select}
        onTransform={(ids, transform) => stitchFiles.getState().edit(transformedDoc(tab.doc, ids, transform))}
      />
      <StitchPreviewPane key={`preview-${tab.id}`} blocks={tab.doc.blocks} selected={tab.selectedIds} onJumpInto={({ id }) => select([id])} />
      <WorkBusy />
      <StitchShapeFloating />
    </section>
  );
}

const blockLabel = (block: StitchBlock, index: number) => block.name ?? translate('stitch.blockDefault', { n: index + 1 });

function BlockList({ blocks, selected, onSelect }: { blocks: readonly StitchBlock[]; selected: readonly string[]; onSelect(ids: readonly string[]): void }) {
  const chosen = new Set(selected);
  const swipeStart = useRef<{ base: readonly string[]; mode: 'add' | 'remove' } | null>(null);
  const order = blocks.map((b) => b.id);
  const swipe = useSwipeSelection({
    enabled: true,
    rowAttribute: 'data-block-id',
    onStart: (mode) => {
      swipeStart.current = { base: selected, mode };
    },
    onRange: (start, current) => {
      const from = swipeStart.current;
      if (from) onSelect(swipeSelection(order, from.base, start, current, from.mode));
    },
  });
  return (
    <nav className="stitch-blocks" aria-label={translate('stitch.blocks', { n: blocks.length })}>
      <h2 className="stitch-blocks-head">{translate('stitch.blocks', { n: blocks.length })}</h2>
      <ul className="stitch-block-rows" {...swipe}>
        {blocks.map((block, i) => (
          <li key={block.id}>
            <button
              type="button"
              className={`stitch-block-row${chosen.has(block.id) ? ' is-selected' : ''}${block.hidden ? ' is-hidden' : ''}`}
              data-block-id={block.id}
              aria-pressed={chosen.has(block.id)}
              onClick={(event) => onSelect(clickSelection(selected, block.id, event.shiftKey ? 'add' : 'replace'))}
            >
              <span className="swatch stitch-block-swatch" style={{ background: block.color.hex }} aria-hidden="true" />
              <span className="stitch-block-name">{blockLabel(block, i)}</span>
              {block.source && (
                <span className="stitch-block-live" title={translate('stitch.liveShape')}>
                  ◆
                </span>
              )}
              <span className="stitch-block-count">{block.stitches.length}</span>
            </button>
          </li>
        ))}
      </ul>
    </nav>
  );
}

interface StageProps {
  blocks: readonly StitchBlock[];
  selected: readonly string[];
  busy: boolean;
  onSelect(ids: readonly string[]): void;
  onTransform(ids: readonly string[], transform: Affine): void;
}

function useHostSize(host: RefObject<HTMLDivElement | null>): CanvasSize | null {
  const [size, setSize] = useState<CanvasSize | null>(null);
  useEffect(() => {
    const element = host.current;
    if (!element) return;
    const observer = new ResizeObserver(([entry]) => {
      const width = Math.round(entry?.contentRect.width ?? 0);
      const height = Math.round(entry?.contentRect.height ?? 0);
      if (width > 0 && height > 0) setSize((s) => (s && s.width === width && s.height === height ? s : { width, height }));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [host]);
  return size;
}

interface Painted {
  readonly bitmap: HTMLCanvasElement;
  readonly picture: InstanceBuffers;
  readonly viewport: Viewport;
  readonly width: number;
  readonly height: number;
}

/**
 * Paints the threads once per animation frame. While a pan runs the last
 * full picture is only shifted, as painting a large file's every stitch on
 * each pointer move would lag behind the hand; the pan's end paints afresh.
 */
function usePicturePaint(canvas: RefObject<HTMLCanvasElement | null>, picture: InstanceBuffers, size: CanvasSize | null, viewport: Viewport | null, panning: boolean) {
  const painted = useRef<Painted | null>(null);
  useEffect(() => {
    const element = canvas.current;
    if (!element || !size || !viewport) return;
    const frame = requestAnimationFrame(() => {
      const ratio = window.devicePixelRatio || 1;
      const width = Math.round(size.width * ratio);
      const height = Math.round(size.height * ratio);
      const ctx = element.getContext('2d');
      if (!ctx) return;
      const last = painted.current;
      if (panning && last && last.picture === picture && last.viewport.scale === viewport.scale && last.width === width && last.height === height) {
        ctx.clearRect(0, 0, width, height);
        ctx.drawImage(last.bitmap, Math.round((viewport.tx - last.viewport.tx) * ratio), Math.round((viewport.ty - last.viewport.ty) * ratio));
        return;
      }
      element.width = width;
      element.height = height;
      const start = performance.now();
      ctx.clearRect(0, 0, width, height);
      if (picture.count > 0) paintInstances(ctx, picture, viewport.scale, viewport.tx, viewport.ty, ratio);
      element.dataset.drawn = String(picture.count);
      // The benchmarks read how long the last picture took.
      element.dataset.drawMs = (performance.now() - start).toFixed(2);
      const bitmap = last && last.width === width && last.height === height ? last.bitmap : document.createElement('canvas');
      bitmap.width = width;
      bitmap.height = height;
      bitmap.getContext('2d')?.drawImage(element, 0, 0);
      painted.current = { bitmap, picture, viewport, width, height };
    });
    return () => cancelAnimationFrame(frame);
  }, [canvas, picture, size, viewport, panning]);
}

/** The stitches over the hoop, fitted until the user zooms or pans; a new size fits again. */
function StitchStage({ blocks, selected, busy, onSelect, onTransform }: StageProps) {
  const host = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const { view } = useShellContext();
  const dark = useStore(view, (s) => s.darkCanvas);
  const size = useHostSize(host);
  const hoop = useMemo(() => defaultHoop(), []);
  const shown = useMemo(() => blocks.filter((b) => !b.hidden), [blocks]);
  const picture = useMemo(() => blockInstances(shown), [shown]);
  const fit = useMemo(() => (size ? stitchViewFit(size, hoop, shown) : null), [size, hoop, shown]);
  const [userView, setUserView] = useState<Viewport | null>(null);
  useEffect(() => setUserView(null), [size]);
  const viewport = userView ?? fit;
  const press = useRef<{ x: number; y: number; pointerId: number; panning: boolean; from: Viewport } | null>(null);
  const overlayPress = useRef<{ x: number; y: number; shift: boolean; moved: boolean } | null>(null);

  const [panning, setPanning] = useState(false);
  usePicturePaint(canvas, picture, size, viewport, panning);

  const local = (event: { clientX: number; clientY: number }): Point => {
    const frame = host.current!.getBoundingClientRect();
    return { x: event.clientX - frame.left, y: event.clientY - frame.top };
  };
  const clickAt = (at: Point, shift: boolean) => {
    if (!viewport) return;
    const hit = blockAt(shown, toDesign(viewport, at), HIT_TOLERANCE_PX / viewport.scale);
    onSelect(clickSelection(selected, hit, shift ? 'add' : 'replace'));
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!viewport || (event.button !== 0 && event.button !== 1)) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    const at = local(event);
    press.current = { ...at, pointerId: event.pointerId, panning: event.button === 1, from: viewport };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const current = press.current;
    if (!current || current.pointerId !== event.pointerId) return;
    const at = local(event);
    if (!current.panning && Math.hypot(at.x - current.x, at.y - current.y) < CLICK_SLOP_PX) return;
    if (!current.panning) setPanning(true);
    current.panning = true;
    setUserView(panBy(current.from, at.x - current.x, at.y - current.y));
  };
  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    const current = press.current;
    if (!current || current.pointerId !== event.pointerId) return;
    press.current = null;
    setPanning(false);
    if (!current.panning) clickAt(local(event), event.shiftKey);
  };
  const onWheel = (event: ReactWheelEvent<HTMLDivElement>) => {
    if (!viewport || !fit) return;
    setUserView(zoomAt(viewport, fit.scale, wheelFactor(event.deltaY), local(event)));
  };

  const movable = useMemo(() => transformableBlocks(blocks, selected), [blocks, selected]);
  const items = useMemo(() => movable.map((b) => ({ outline: [blockOutline(b)] })), [movable]);
  const marks = useMemo(() => {
    const chosen = new Set(selected);
    return shown.filter((b) => chosen.has(b.id)).flatMap((b) => (blocksBounds([b]) ? [{ id: b.id, box: blocksBounds([b])! }] : []));
  }, [shown, selected]);

  return (
    <div
      ref={host}
      className={`stitch-stage${dark ? ' is-dark' : ''}`}
      // Where the view stands, for the end-to-end tests that press on a thread.
      data-view={viewport ? `${viewport.scale} ${viewport.tx} ${viewport.ty}` : undefined}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={() => {
        press.current = null;
        setPanning(false);
      }}
      onWheel={onWheel}
    >
      <canvas ref={canvas} className="stitch-stage-canvas" data-renderer="2d" style={size ? { width: size.width, height: size.height } : undefined} />
      {size && viewport && (
        <svg className="stitch-stage-overlay" width={size.width} height={size.height}>
          {marks.map(({ id, box }) => {
            const a = toCanvas(viewport, { x: box.minX, y: box.minY });
            const b = toCanvas(viewport, { x: box.maxX, y: box.maxY });
            return <rect key={id} className="stitch-block-mark" data-block-mark={id} x={a.x - 2} y={a.y - 2} width={b.x - a.x + 4} height={b.y - a.y + 4} />;
          })}
          {!busy && items.length > 0 && (
            <g onPointerDownCapture={(event) => (overlayPress.current = { ...local(event), shift: event.shiftKey, moved: false })}>
              <TransformOverlay
                items={items}
                view={{ toScreen: (p) => toCanvas(viewport, p), toWorld: (p) => toDesign(viewport, p) }}
                onCommit={(transform) => {
                  if (overlayPress.current) overlayPress.current.moved = true;
                  onTransform(
                    movable.map((b) => b.id),
                    transform,
                  );
                }}
                // A press on the box that did not move is a click on what lies under it.
                onGestureEnd={() => {
                  const pressed = overlayPress.current;
                  overlayPress.current = null;
                  if (pressed && !pressed.moved) clickAt(pressed, pressed.shift);
                }}
                onCancel={() => (overlayPress.current = null)}
              />
            </g>
          )}
        </svg>
      )}
    </div>
  );
}
