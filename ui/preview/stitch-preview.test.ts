import { describe, expect, it } from 'vitest';
import type { StitchCommand, StitchCommandName, StitchPlan } from '../model/plan';
import { heatColor } from './preview-style';
import { heatFor, type HeatSource } from './heat';
import {
  applyView,
  blockStarts,
  firstStopIn,
  fitTransform,
  jumpStarts,
  lastColorChangeIn,
  nextAfter,
  previewBounds,
  previousBefore,
  segmentKinds,
  trimMarks,
  zoomViewAt,
} from './plan-segments';
import { advance, densityEstimate, initialPlayback, jumpTarget, step, threadPerColor, togglePlay } from './playback';
import { StitchPreview } from './stitch-preview';
import { type FakeCanvas, fakeCanvas } from './testing/fake-canvas';

const c = (cmd: StitchCommandName, x = 0, y = 0): StitchCommand => ({ x, y, cmd });

function planOf(stitches: StitchCommand[], threads = [{ hex: '#ff0000' }, { hex: '#00ff00' }]): StitchPlan {
  return {
    stitches,
    threadOrder: threads as unknown as StitchPlan['threadOrder'],
    stopHints: [],
    stats: { stitchCount: stitches.filter((s) => s.cmd === 'stitch').length, jumpCount: 0, trimCount: 0, colorChanges: 0, stops: 0, minX: 0, minY: 0, maxX: 10, maxY: 10, threadMm: 100, estMinutes: 1 },
  };
}

describe('plan segments', () => {
  const commands = [c('stitch'), c('stitch', 1), c('jump', 2), c('jump', 3), c('stitch', 3), c('trim'), c('trim'), c('colorChange'), c('stitch', 4), c('stitch', 5), c('stop'), c('stitch', 6), c('end')];

  it('classifies segments and finds blocks, trims, jumps, stops and colour changes', () => {
    expect(segmentKinds(commands).map((k) => `${k.kind[0]}${k.colorIndex}`)).toEqual(['n0', 's0', 'j0', 'j0', 'n0', 'n0', 'n0', 'n1', 'n1', 's1', 'n1', 'n1', 'n1']);
    expect(blockStarts(commands, segmentKinds(commands)).map((b) => [b.at, b.colorIndex, b.label])).toEqual([[0, 0, 1], [8, 1, 2]]);
    expect(trimMarks(commands).map((t) => t.at)).toEqual([5]);
    expect(jumpStarts(commands)).toEqual([2]);
    expect([firstStopIn(commands, 0, 10), firstStopIn(commands, 0, 11), firstStopIn(commands, 11, 13)]).toEqual([-1, 10, -1]);
    expect([lastColorChangeIn(commands, 0, 13), lastColorChangeIn(commands, 8, 13)]).toEqual([7, -1]);
    expect([nextAfter([2, 5, 9], 5), nextAfter([2, 5, 9], 9), previousBefore([2, 5, 9], 5), previousBefore([2, 5, 9], 2)]).toEqual([9, -1, 2, -1]);
  });

  it('fits, zooms about a point within 0.5 … 16 and falls back to the hoop', () => {
    const fit = fitTransform({ minX: 0, minY: 0, maxX: 10, maxY: 20 }, 228, 228, 14);
    expect(fit).toEqual({ scale: 10, offsetX: 64, offsetY: 14 });
    let view = { zoom: 1, panX: 0, panY: 0 };
    const before = applyView(fit, view);
    const at = { x: 100, y: 50 };
    const world = { x: (at.x - before.offsetX) / before.scale, y: (at.y - before.offsetY) / before.scale };
    for (let i = 0; i < 20; i += 1) view = zoomViewAt(view, 1.5, at.x, at.y, fit);
    expect(view.zoom).toBe(16);
    const after = applyView(fit, view);
    expect(world.x * after.scale + after.offsetX).toBeCloseTo(at.x, 9);
    expect(world.y * after.scale + after.offsetY).toBeCloseTo(at.y, 9);
    for (let i = 0; i < 40; i += 1) view = zoomViewAt(view, 1 / 1.5, at.x, at.y, fit);
    expect(view.zoom).toBe(0.5);
    expect(fitTransform({ minX: 0, minY: 0, maxX: 0, maxY: 0 }, 0, 0, 14).scale).toBe(1e6);
    expect(previewBounds(planOf([]), null)).toEqual({ minX: -50, minY: -50, maxX: 50, maxY: 50 });
    expect(previewBounds(planOf([]), { widthMm: 130, heightMm: 180 })).toEqual({ minX: -65, minY: -90, maxX: 65, maxY: 90 });
  });

  it('colours heat green up to the normal density, then towards dark red', () => {
    const n = 4.2;
    expect([0, n / 2, n, 2 * n, 3 * n, 8 * n, 100].map(heatColor)).toEqual([
      'hsla(120, 90%, 48%, 0.18)',
      'hsla(120, 90%, 48%, 0.25)',
      'hsla(120, 90%, 48%, 0.32)',
      'hsla(55, 90%, 48%, 0.45)',
      'hsla(42, 90%, 48%, 0.52)',
      'hsla(0, 90%, 28%, 0.82)',
      'hsla(0, 90%, 28%, 0.82)',
    ]);
  });
});

describe('playback', () => {
  const straight = (n: number) => Array.from({ length: n }, (_, i) => c('stitch', i));

  it('plays 2000 commands at 16x in five seconds', () => {
    const commands = straight(2000);
    let state = togglePlay({ ...initialPlayback(2000), speed: 16 }, 2000);
    expect(state.position).toBe(0);
    let frames = 0;
    while (state.playing) {
      state = advance(state, commands, 1 / 60).state;
      frames += 1;
    }
    expect(state.position).toBe(2000);
    expect(frames / 60).toBeCloseTo(5, 1);
  });

  it('halts after a stop, names the colour change passed, and steps', () => {
    const commands = [...straight(100), c('stop'), ...straight(10), c('colorChange'), ...straight(10)];
    let state = togglePlay(initialPlayback(commands.length), commands.length);
    const stopped = advance(state, commands, 10);
    expect(stopped.state).toMatchObject({ position: 101, playing: false, stoppedAt: 100 });
    state = togglePlay(stopped.state, commands.length);
    const passed = advance(state, commands, 0.6);
    expect(passed.colorChange).toBe(111);
    expect(step(passed.state, commands.length, -1).position).toBe(passed.state.position - 1);
    expect(step({ ...passed.state, position: commands.length }, commands.length, 1).position).toBe(commands.length);
    expect([jumpTarget(commands, 5, 1), jumpTarget(commands, 5, -1)]).toEqual([commands.length, 0]);
  });

  it('estimates density and shares the thread among colours', () => {
    const plan = { ...planOf([c('stitch', 0), c('stitch', 3), c('colorChange'), c('stitch', 3), c('stitch', 3, 1)]) };
    expect(threadPerColor(plan)).toEqual([75, 25]);
    expect(densityEstimate(plan)).toMatchObject({ band: 'low' });
    expect(densityEstimate({ ...plan, stats: { ...plan.stats, threadMm: 400 } })!.band).toBe('high');
    expect(densityEstimate({ ...plan, stats: { ...plan.stats, maxX: 0 } })).toBeNull();
  });
});

describe('the stitch preview', () => {
  const lineTos = (canvas: FakeCanvas) => canvas.calls.filter((call) => call === 'lineTo').length;

  function preview(heat?: HeatSource) {
    const made: FakeCanvas[] = [];
    const canvas = fakeCanvas();
    const p = new StitchPreview(canvas as unknown as HTMLCanvasElement, {
      heat,
      makeCanvas: (w, h) => {
        const off = fakeCanvas(w, h);
        made.push(off);
        return off as unknown as HTMLCanvasElement;
      },
    });
    return { p, canvas, offscreen: () => made[made.length - 1]! };
  }

  it('steps forward by stroking one segment and back by drawing from the start', () => {
    const plan = planOf(Array.from({ length: 50 }, (_, i) => c('stitch', i, i % 2)));
    const { p, offscreen } = preview();
    p.resize(200, 100, 1, 0);
    const off = offscreen();
    p.setPlan(plan, null, false, 20);
    off.calls.length = 0;
    p.drawTo(21);
    expect(lineTos(off)).toBe(1);
    off.calls.length = 0;
    p.drawTo(20);
    // Needle cross lines are drawn on the visible canvas, not the picture.
    expect(lineTos(off)).toBe(19);
    expect(off.calls).toContain('fillRect');
  });

  it('copies the remembered whole picture instead of stroking it again', () => {
    const plan = planOf(Array.from({ length: 30 }, (_, i) => c('stitch', i, 0)));
    const { p, offscreen } = preview();
    p.resize(200, 100, 1, 0);
    const off = offscreen();
    p.setPlan(plan, null, false, 30);
    off.calls.length = 0;
    p.setPlan(plan, null, false, 30);
    expect(lineTos(off)).toBe(0);
    expect(off.calls).toContain('drawImage');
  });

  it('computes heat on the page below 8000 commands and asks the worker from 8000 on', () => {
    const asked: string[] = [];
    const source: HeatSource = {
      onPage: () => (asked.push('page'), new Map([['0|0', 5]])),
      inWorker: () => (asked.push('worker'), { promise: new Promise(() => undefined), cancel: () => undefined }),
    };
    const { p } = preview(source);
    p.resize(100, 100, 1, 0);
    for (const n of [7999, 8000]) {
      const plan = planOf(Array.from({ length: n }, (_, i) => c('stitch', i % 10, 0)));
      p.setPlan(plan, null, false, n);
      p.setShowHeat(true);
      p.setShowHeat(false);
      expect(heatFor(plan) !== undefined, String(n)).toBe(n < 8000);
    }
    expect(asked).toEqual(['page', 'worker']);
  });

  it('draws without threads in #444444 and hides trim marks with the jumps', () => {
    const plan = planOf([c('stitch'), c('stitch', 1), c('trim', 1), c('stitch', 2), c('stitch', 3)], []);
    const { p, canvas } = preview();
    p.resize(100, 100, 1, 0);
    p.setPlan(plan, null, false, 5);
    expect(p.threadHex(0)).toBe('#444444');
    // The scissors of a trim mark are its only text.
    expect(canvas.calls).not.toContain('fillText');
    p.setShowJumps(true);
    expect(canvas.calls).toContain('fillText');
  });
});
