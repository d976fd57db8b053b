import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { SatinParams } from '../../model/stitch-params';
import { type PointerOptions, at, toolContext } from '../testing';
import type { ToolPointerInfo } from '../state-node';
import { FreehandTool } from './freehand-tool';
import { keptStrokesFor } from './kept-strokes';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

/** A hand circle of radius r from angle 0, stopping `gapMm` short of its start. */
function circle(r: number, gapMm: number): [number, number][] {
  const sweep = 2 * Math.PI - gapMm / r;
  const count = Math.round((sweep * r) / 0.4);
  return Array.from({ length: count + 1 }, (_, i) => [r * Math.cos((sweep * i) / count), r * Math.sin((sweep * i) / count)]);
}

const wave: [number, number][] = Array.from({ length: 60 }, (_, i) => [i * 0.5 - 15, 3 * Math.sin(i / 8)]);

const SNAPSHOT = { maxSatinStitchMm: 8, runningDynamicStrength: 4, trimThresholdMm: 8, tieStitchMm: 0.6, machineSpeedSpm: 800 };

const line: [number, number][] = Array.from({ length: 41 }, (_, i) => [i * 0.5 - 10, 0]);

/** Distances between consecutive needle points of a flat run. */
function steps(run: Float64Array): number[] {
  const out: number[] = [];
  for (let i = 2; i + 1 < run.length; i += 2) out.push(Math.hypot(run[i]! - run[i - 2]!, run[i + 1]! - run[i - 1]!));
  return out;
}

function freehand(clock: () => number = () => 0) {
  const made = toolContext(core);
  made.editor.getState().setTool('freehand');
  const frames: (() => void)[] = [];
  const tool = new FreehandTool(made.context, (run) => frames.push(run), clock, () => SNAPSHOT);
  tool.enter();
  const stroke = (points: [number, number][], release: PointerOptions = {}, sample: Partial<ToolPointerInfo> = {}) => {
    tool.pointerDown({ ...at(...points[0]!), ...sample, pressure: sample.pressure ?? 0.5 });
    points.slice(1).forEach(([x, y], i) => {
      const pressure = sample.pointerType === 'pen' && sample.pressure === undefined ? 0.2 + (0.7 * i) / points.length : (sample.pressure ?? 0.5);
      tool.pointerMove({ ...at(x, y), ...sample, pressure });
    });
    tool.pointerUp({ ...at(...points.at(-1)!, release), ...sample, pressure: 0 });
  };
  const objects = () => made.editor.getState().project.objects;
  return { ...made, tool, frames, stroke, objects };
}

describe('freehand', () => {
  it('makes nothing of a stroke spanning less than 1.5 mm', () => {
    const t = freehand();
    t.stroke([[0, 0], [0.5, 0.4], [1, 0.8]]);
    expect(t.objects()).toHaveLength(0);
    expect(t.editor.getState().activeTool).toBe('freehand');
  });

  it('closes a circle ending 1 mm from its start into a fill, and keeps it open with Shift at the release', () => {
    const t = freehand();
    t.stroke(circle(12, 1));
    t.stroke(circle(12, 1), { shift: true });
    const [closed, open] = t.objects();
    expect([closed!.name, closed!.path.subpaths[0]!.closed, closed!.params.mode]).toEqual(['Freehand 1', true, 'fill']);
    expect([open!.name, open!.path.subpaths[0]!.closed, open!.params.mode]).toEqual(['Freehand 2', false, 'running']);
    expect(t.editor.getState().activeTool).toBe('freehand');
  });

  it('draws satin lines at the chosen width, rounded and clamped, and with a pen the pressure profile', () => {
    const t = freehand();
    t.view.getState().setFreehandStitch('satin');
    t.view.getState().setFreehandSatinWidthMm(4.24);
    t.stroke(wave);
    t.view.getState().setFreehandPressure(true);
    t.stroke(wave, {}, { pointerType: 'pen' });
    t.stroke(wave, {}, { pointerType: 'pen', pressure: 0.5 }); // a pen that only reports a pressed button
    const [plain, pressed, constant] = t.objects().map((o) => o.params as SatinParams);
    expect([plain!.mode, plain!.widthMm, plain!.style, plain!.widthProfile]).toEqual(['satin', 4.2, 'contour', undefined]);
    expect(pressed!.widthProfile!.length).toBeGreaterThanOrEqual(2);
    expect(pressed!.widthProfile![0]!.widthMm).toBeLessThan(pressed!.widthProfile!.at(-1)!.widthMm);
    expect(Math.max(...pressed!.widthProfile!.map((p) => p.widthMm))).toBeLessThanOrEqual(4.2);
    expect(constant!.widthProfile).toBeUndefined();
  });

  it('leaves out the moves of a pen hovering between its press and its release', () => {
    const t = freehand();
    t.view.getState().setFreehandStitch('satin');
    t.view.getState().setFreehandPressure(true);
    const pen = { pointerType: 'pen', pressure: 0.6 };
    t.tool.pointerDown({ ...at(0, 0), ...pen });
    for (let x = 1; x <= 20; x += 1) t.tool.pointerMove({ ...at(x, 0), ...pen, buttons: 1 });
    // Lifted: hovering far off the line must not pull the stroke there.
    t.tool.pointerMove({ ...at(10, 40), ...pen, pressure: 0, buttons: 0 });
    t.tool.pointerUp({ ...at(21, 0), ...pen, pressure: 0, buttons: 0 });
    const ys = t.objects()[0]!.path.subpaths[0]!.anchors.map((a) => a.p.y);
    expect(Math.max(...ys.map(Math.abs))).toBeLessThan(1);
  });

  it('shows the smoothed stroke once a frame, and after a slow smoothing the last path with the new samples as its tail', () => {
    let now = 0;
    let slow = false;
    // The clock is read before and after each smoothing; a slow one takes 20 ms.
    const t = freehand(() => (slow ? (now += 10) : now));
    t.tool.pointerDown(at(...wave[0]!));
    for (const p of wave.slice(1, 30)) t.tool.pointerMove(at(...p));
    expect(t.frames).toHaveLength(1);
    t.frames.shift()!();
    const first = t.gesture.getState().freehand!;
    expect(first.tail).toEqual([]);
    expect(first.points.length).toBeGreaterThan(2);
    slow = true;
    for (const p of wave.slice(30, 40)) t.tool.pointerMove(at(...p));
    t.frames.shift()!();
    const cooled = t.gesture.getState().freehand!;
    expect(cooled.points).toBe(first.points);
    expect(cooled.tail).toHaveLength(10);
    t.tool.cancel();
    expect(t.gesture.getState().freehand).toBeNull();
    expect(t.objects()).toHaveLength(0);
  });

  it('smooths the stroke afresh as it grows from a few samples, and adds it on release', () => {
    const t = freehand();
    t.tool.pointerDown(at(...circle(12, 1)[0]!));
    t.tool.pointerMove(at(...circle(12, 1)[1]!));
    t.frames.shift()!();
    expect(t.gesture.getState().freehand!.points).toHaveLength(2);
    const rest = circle(12, 1).slice(2);
    for (const p of rest) t.tool.pointerMove(at(...p));
    t.frames.shift()!();
    expect(t.gesture.getState().freehand!.closed).toBe(true);
    t.tool.pointerUp(at(...rest.at(-1)!));
    expect(t.objects()[0]!.path.subpaths[0]!.closed).toBe(true);
  });

  it('draws live stitches while the stitch picture is on: running stitches at the stitch length, satin as a zig-zag at half its width', () => {
    const t = freehand();
    const liveOf = (points: [number, number][]) => {
      t.tool.pointerDown(at(...points[0]!));
      for (const p of points.slice(1)) t.tool.pointerMove(at(...p));
      t.frames.shift()!();
      const live = t.gesture.getState().freehand!;
      t.tool.cancel();
      return live;
    };
    const running = liveOf(line).runs!;
    expect(running).toHaveLength(1);
    const stitchLen = (t.context.settings.runningDefaults() as { stitchLenMm: number }).stitchLenMm;
    // Needles sit on the stroke's own points, as far apart as the stitch length allows.
    const between = steps(running[0]!);
    expect(Math.max(...between)).toBeLessThanOrEqual(stitchLen + 1e-9);
    expect(between.reduce((a, b) => a + b, 0) / between.length).toBeGreaterThan(0.7 * stitchLen);
    t.view.getState().setFreehandStitch('satin');
    t.view.getState().setFreehandSatinWidthMm(4);
    const [zigzag] = liveOf(line).runs!;
    const inColumn = Array.from({ length: zigzag!.length / 2 }, (_, i) => zigzag![2 * i + 1]!).filter((_, i, ys) => i > 20 && i < ys.length - 20);
    for (const y of inColumn) expect(Math.abs(y)).toBeCloseTo(2, 6);
    t.view.getState().setStitchView(false);
    const plain = liveOf(line);
    expect(plain.runs).toBeNull();
  });

  it('keeps the live stitches of closed and satin strokes until the stitch picture lists their objects', () => {
    const t = freehand();
    const kept = keptStrokesFor(t.editor);
    const draw = (points: [number, number][]) => {
      t.tool.pointerDown(at(...points[0]!));
      for (const p of points.slice(1)) t.tool.pointerMove(at(...p));
      t.frames.shift()!();
      t.tool.pointerUp(at(...points.at(-1)!));
    };
    draw(circle(12, 1));
    draw(line); // an open running line shows in the picture at once
    expect(kept.getState().strokes).toHaveLength(1);
    const [fill, running] = t.objects();
    expect(kept.getState().strokes[0]!.requiredIds).toEqual([fill!.id]);
    expect(kept.getState().strokes[0]!.runs.length).toBeGreaterThan(0);
    kept.getState().dropListed(running!.id);
    expect(kept.getState().strokes).toHaveLength(1);
    kept.getState().dropListed([running!.id, fill!.id].join('\n'));
    expect(kept.getState().strokes).toHaveLength(0);
    t.view.getState().setStitchView(false);
    draw(circle(12, 1));
    expect(kept.getState().strokes).toHaveLength(0);
  });

  it('rounds off only the satin ends that no line of the design runs into', () => {
    const t = freehand();
    t.stroke(line); // a running line along y = 0
    t.view.getState().setFreehandStitch('satin');
    t.frames.length = 0; // the running line's frame, which its release made moot
    const down: [number, number][] = Array.from({ length: 40 }, (_, i) => [0.2 * Math.sin(i / 5), 0.3 + i * 0.4]);
    t.tool.pointerDown(at(...down[0]!));
    for (const p of down.slice(1)) t.tool.pointerMove(at(...p));
    t.frames.shift()!();
    expect(t.gesture.getState().freehand!.caps).toEqual({ start: false, end: true });
    t.tool.cancel();
  });
});
