import { describe, expect, it } from 'vitest';
import { translate } from '../../messages/i18n';
import type { StitchCommand, StitchCommandName, StitchPlan } from '../../model/plan';
import { advance, initialPlayback, togglePlay } from '../../preview/playback';
import { stepNotices, threadAfterChange } from './preview-playback';
import { colorAt, colorRows, statsRows } from './preview-stats';

const c = (cmd: StitchCommandName, x = 0, y = 0): StitchCommand => ({ cmd, x, y });
const STATS = { stitchCount: 0, jumpCount: 0, trimCount: 0, colorChanges: 1, stops: 1, minX: 0, minY: 0, maxX: 20, maxY: 10, threadMm: 1500, estMinutes: 2.1, };

/** 100 stitches, a stop, 50 stitches, a colour change to blue, 50 stitches. */
function stopAndChangePlan(withHint: boolean): StitchPlan {
  const run = (n: number, y: number) => Array.from({ length: n }, (_, i) => c('stitch', i % 20, y));
  const stitches = [...run(100, 0), c('stop'), ...run(50, 1), c('colorChange'), ...run(50, 2), c('end')];
  return {
    stitches,
    threadOrder: [
      { id: 'r', name: 'Red', hex: '#cc2222' },
      { id: 'b', name: 'Blue', hex: '#2222cc' },
    ],
    stopHints: withHint ? [{ stitchIndex: 100, messageKey: 'applique.hint.placeFabric', objectId: 'a' }] : [],
    stats: { ...STATS, stitchCount: 200 },
  };
}

describe('playing in the preview panel', () => {
  it('halts after a machine stop with its hint, then names the thread after the colour change', () => {
    const plan = stopAndChangePlan(true);
    let state = togglePlay(initialPlayback(plan.stitches.length), plan.stitches.length);
    expect(state.position).toBe(0);
    // Ten seconds at 16× owe far more than the plan holds: the stop still halts it.
    const first = advance({ ...state, speed: 16 }, plan.stitches, 10);
    expect(first.state.position).toBe(101);
    expect(stepNotices(plan, first)).toEqual({ stop: { messageKey: 'applique.hint.placeFabric', params: {} }, nextThread: null });

    state = { ...first.state, playing: true, stoppedAt: -1 };
    const second = advance(state, plan.stitches, 10);
    expect(second.state.position).toBe(plan.stitches.length);
    expect(stepNotices(plan, second)).toEqual({ stop: null, nextThread: 'Blue' });
  });

  it('a stop without a hint gets the generic notice', () => {
    const plan = stopAndChangePlan(false);
    const step = advance(togglePlay(initialPlayback(plan.stitches.length), plan.stitches.length), plan.stitches, 60);
    expect(stepNotices(plan, step).stop).toEqual({ messageKey: null, params: {} });
  });

  it('names a change past the last thread by the last one, and none without threads', () => {
    const plan = stopAndChangePlan(true);
    expect(threadAfterChange({ ...plan, threadOrder: plan.threadOrder.slice(0, 1) }, 151)).toBe('Red');
    expect(threadAfterChange({ ...plan, threadOrder: [] }, 151)).toBeNull();
  });
});

describe('the preview panel statistics', () => {
  it('highlights the colour sewn at the playback position', () => {
    const plan = stopAndChangePlan(true);
    expect([0, 151, 152, plan.stitches.length].map((p) => colorAt(plan, p))).toEqual([0, 0, 1, 1]);
  });

  it('gives every thread its share of the thread length and a density with its hint', () => {
    const plan = stopAndChangePlan(true);
    const rows = colorRows(plan);
    expect(rows.map((r) => r.name)).toEqual(['Red', 'Blue']);
    // 150 stitch-to-stitch steps in red against 50 in blue, of 1.5 m in all.
    expect(rows.map((r) => r.thread)).toEqual([translate('preview.stats.threadValue', { m: '1.1' }), translate('preview.stats.threadValue', { m: '0.4' })]);
    const density = statsRows(plan).at(-1)!;
    expect(density.value).not.toBe('–');
    expect(density.hint).toBeDefined();
    const flat = statsRows({ ...plan, stats: { ...plan.stats, maxY: 0 } }).at(-1)!;
    expect(flat).toEqual({ term: translate('preview.stats.density'), value: '–' });
  });
});
