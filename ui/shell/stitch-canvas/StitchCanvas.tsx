// The stitch-file tab's canvas: the shown blocks' threads, with no hoop drawn,
// fitted until the user zooms or pans (a double-click fits again), with the
// canvas tool for clicks, drags and marquees and the transform frame over the
// selected blocks. Every change goes to the stitch-file store; the threads
// themselves are painted once per animation frame.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { PointerEvent as ReactPointerEvent, RefObject, WheelEvent as ReactWheelEvent } from 'react';
import { useStore } from 'zustand';
import type { StitchBlock } from '../../engine/operations/files';
import type { Viewport } from '../../editor/view-store';
import { type CanvasSize, panBy, toCanvas, toDesign, wheelFactor, zoomAt } from '../../view/view-transform';
import { TransformOverlay } from '../../controls/TransformOverlay';
import type { Point } from '../../controls/transform-gesture';
import { paintInstances } from '../../preview/thread-paint';
import type { InstanceBuffers } from '../../preview/instance-buffers';
import { defaultHoop } from '../../model/settings/settings-store';
import { useShellContext } from '../../window/shell-context';
import { blockInstances, blocksBounds, stitchViewFit } from '../../machine-export/stitch-view';
import { type Rect, type StitchCanvasHost, type StitchPointerInfo, StitchCanvasTool } from '../../tools/stitch-canvas/stitch-canvas-tool';
import { StitchResizeDialog } from '../../panels/StitchResizeDialog/StitchResizeDialog';
import { blockOutlines, blockTransformOf, framedBlocks } from './frame';
import { useStitchCanvasMenu } from './use-stitch-canvas-menu';
import { useStitchFingers } from './use-stitch-fingers';
import './stitch-canvas.css';

interface StageProps {
  readonly blocks: readonly StitchBlock[];
  readonly selected: readonly string[];
  readonly busy: boolean;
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

/** Space held on the keyboard: the left button pans while it is. */
function useSpaceHeld(): RefObject<boolean> {
  const held = useRef(false);
  useEffect(() => {
    const down = (event: KeyboardEvent) => {
      if (event.code === 'Space' && !(event.target instanceof HTMLInputElement || event.target instanceof HTMLTextAreaElement)) held.current = true;
    };
    const up = (event: KeyboardEvent) => {
      if (event.code === 'Space') held.current = false;
    };
    const lost = () => (held.current = false);
    window.addEventListener('keydown', down);
    window.addEventListener('keyup', up);
    window.addEventListener('blur', lost);
    return () => {
      window.removeEventListener('keydown', down);
      window.removeEventListener('keyup', up);
      window.removeEventListener('blur', lost);
    };
  }, []);
  return held;
}

const polyline = (points: readonly Point[], view: Viewport, dx = 0, dy = 0) =>
  points.map((p) => toCanvas(view, { x: p.x + dx, y: p.y + dy })).map((q) => `${q.x},${q.y}`).join(' ');

export function StitchCanvas({ blocks, selected, busy }: StageProps) {
  const context = useShellContext();
  const { stitchFiles, view, core } = context;
  const host = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const dark = useStore(view, (s) => s.darkCanvas);
  const fingerDraws = useStore(view, (s) => s.fingerDraws);
  const size = useHostSize(host);
  const hoop = useMemo(() => defaultHoop(), []);
  const shown = useMemo(() => blocks.filter((b) => !b.hidden), [blocks]);
  const picture = useMemo(() => blockInstances(shown), [shown]);
  const fit = useMemo(() => (size ? stitchViewFit(size, hoop, shown) : null), [size, hoop, shown]);
  const [userView, setUserView] = useState<Viewport | null>(null);
  useEffect(() => setUserView(null), [size]);
  const viewport = userView ?? fit;
  const [panFrom, setPanFrom] = useState<Viewport | null>(null);
  const [drag, setDrag] = useState<{ ids: readonly string[]; dx: number; dy: number } | null>(null);
  const [marquee, setMarquee] = useState<Rect | null>(null);
  const space = useSpaceHeld();
  usePicturePaint(canvas, picture, size, viewport, panFrom !== null);

  // The tool lives as long as the stage and reads what is shown now through this.
  const panStart = useRef<Viewport | null>(null);
  const live = useRef({ shown, viewport, selected });
  live.current = { shown, viewport, selected };
  const tool = useMemo(() => {
    const stitchesOf = () => live.current.shown.map((b) => b.stitches);
    const toolHost: StitchCanvasHost = {
      blockAt: (p) => {
        const hit = core.blockAtPoint(stitchesOf(), p);
        return hit === null ? null : (live.current.shown[hit]?.id ?? null);
      },
      blocksInRect: (rect) => core.blocksInRect(stitchesOf(), rect).map((i) => live.current.shown[i]!.id),
      selection: () => live.current.selected,
      select: (ids) => stitchFiles.getState().setSelection(ids),
      moveBlocks: (ids, dx, dy) => void stitchFiles.getState().moveBlocks(ids, dx, dy),
      showDrag: setDrag,
      showMarquee: setMarquee,
      pan: (dx, dy, done) => {
        const start = panStart.current ?? live.current.viewport;
        if (!start) return;
        panStart.current = done ? null : start;
        setUserView(panBy(start, dx, dy));
        setPanFrom(panStart.current);
      },
    };
    const machine = new StitchCanvasTool(toolHost);
    machine.enter();
    return machine;
  }, [core, stitchFiles]);
  useEffect(() => () => tool.cancel(), [tool]);

  const local = (event: { clientX: number; clientY: number }): Point => {
    const frame = host.current!.getBoundingClientRect();
    return { x: event.clientX - frame.left, y: event.clientY - frame.top };
  };
  const infoOf = (event: ReactPointerEvent<HTMLDivElement>): StitchPointerInfo | null => {
    if (!viewport) return null;
    const at = local(event);
    return {
      point: toDesign(viewport, at),
      canvasPoint: at,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      button: event.button,
      spaceKey: space.current,
      pointerType: event.pointerType,
    };
  };
  const pressed = useRef<number | null>(null);
  const toolDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    const info = infoOf(event);
    if (!info || pressed.current !== null || (event.button !== 0 && event.button !== 1)) return;
    event.currentTarget.setPointerCapture(event.pointerId);
    pressed.current = event.pointerId;
    tool.pointerDown(info);
  };
  const toolMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const info = infoOf(event);
    if (info && pressed.current === event.pointerId) tool.pointerMove(info);
  };
  const toolUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    const info = infoOf(event);
    if (pressed.current !== event.pointerId) return;
    pressed.current = null;
    if (info) tool.pointerUp(info);
  };
  const cancelTool = () => {
    pressed.current = null;
    tool.cancel();
  };
  const fingers = useStitchFingers({
    fingerDraws: () => fingerDraws,
    otherInput: () => pressed.current !== null,
    local,
    size: () => size,
    fitScale: () => fit?.scale ?? null,
    steer: (change) =>
      setUserView((v) => {
        const from = v ?? fit;
        return from ? change(from) : v;
      }),
    toTool: (event, phase) => (phase === 'down' ? toolDown(event) : phase === 'move' ? toolMove(event) : toolUp(event)),
    cancelTool,
    undo: () => stitchFiles.getState().undo(),
    redo: () => stitchFiles.getState().redo(),
  });
  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!fingers.down(event)) toolDown(event);
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!fingers.move(event)) toolMove(event);
  };
  const onPointerUp = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!fingers.up(event)) toolUp(event);
  };
  const onWheel = (event: ReactWheelEvent<HTMLDivElement>) => {
    if (!viewport || !fit) return;
    setUserView(zoomAt(viewport, fit.scale, wheelFactor(event.deltaY), local(event)));
  };

  const framed = useMemo(() => framedBlocks(blocks, selected), [blocks, selected]);
  const outlines = useMemo(() => new Map(framed.map((b) => [b.id, blockOutlines(core, b)])), [framed, core]);
  const items = useMemo(() => framed.map((b) => ({ outline: outlines.get(b.id)! })), [framed, outlines]);
  const marks = useMemo(() => {
    const chosen = new Set(selected);
    return shown.filter((b) => chosen.has(b.id)).flatMap((b) => (blocksBounds([b]) ? [{ id: b.id, box: blocksBounds([b])! }] : []));
  }, [shown, selected]);
  const gesturing = panFrom !== null || drag !== null;
  const [resizing, setResizing] = useState<readonly string[] | null>(null);
  const { handlers: menuHandlers, menu } = useStitchCanvasMenu({
    context,
    openResize: setResizing,
    cancelGesture: cancelTool,
    pickAt: (clientX, clientY) => {
      if (!viewport) return;
      const hit = tool.host.blockAt(toDesign(viewport, local({ clientX, clientY })));
      if (hit !== null && !selected.includes(hit)) stitchFiles.getState().setSelection([hit]);
    },
  });
  const framePress = useRef<{ x: number; y: number; shift: boolean; moved: boolean } | null>(null);

  return (
    <div
      ref={host}
      className={`stitch-stage${dark ? ' is-dark' : ''}`}
      // Where the view stands, for the end-to-end tests that press on a thread.
      data-view={viewport ? `${viewport.scale} ${viewport.tx} ${viewport.ty}` : undefined}
      data-tool-state={tool.path()}
      {...menuHandlers}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={(event) => {
        if (!fingers.up(event, true)) cancelTool();
      }}
      onDoubleClick={() => setUserView(null)}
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
          {drag &&
            drag.ids.flatMap((id) =>
              (outlines.get(id) ?? []).map((line, i) => <polyline key={`${id}-${i}`} className="stitch-drag-outline" points={polyline(line, viewport, drag.dx, drag.dy)} />),
            )}
          {marquee && (
            <rect
              className="stitch-marquee"
              x={toCanvas(viewport, { x: marquee.minX, y: 0 }).x}
              y={toCanvas(viewport, { x: 0, y: marquee.minY }).y}
              width={(marquee.maxX - marquee.minX) * viewport.scale}
              height={(marquee.maxY - marquee.minY) * viewport.scale}
            />
          )}
          {!busy && !gesturing && items.length > 0 && (
            <g
              onPointerDownCapture={(event) => (framePress.current = { ...local(event), shift: event.shiftKey, moved: false })}
              onPointerDown={(event) => event.stopPropagation()}
              onDoubleClick={(event) => event.stopPropagation()}
            >
              <TransformOverlay
                items={items}
                view={{ toScreen: (p) => toCanvas(viewport, p), toWorld: (p) => toDesign(viewport, p) }}
                onCommit={(affine) => {
                  if (framePress.current) framePress.current.moved = true;
                  void stitchFiles.getState().transformBlocks(framed.map((b) => b.id), blockTransformOf(affine));
                }}
                // A press on the frame that did not move is a click on what lies under it.
                onGestureEnd={() => {
                  const press = framePress.current;
                  framePress.current = null;
                  if (!press || press.moved) return;
                  const info: StitchPointerInfo = { point: toDesign(viewport, press), canvasPoint: press, shiftKey: press.shift, altKey: false, button: 0 };
                  tool.pointerDown(info);
                  tool.pointerUp(info);
                }}
                onCancel={() => (framePress.current = null)}
              />
            </g>
          )}
        </svg>
      )}
      {menu}
      {resizing && <StitchResizeDialog core={core} stitchFiles={stitchFiles} ids={resizing} onClose={() => setResizing(null)} />}
    </div>
  );
}
