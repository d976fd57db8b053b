import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import type { StitchBlock } from '../../engine/operations/files';
import { readCoreWasm } from '../../engine/testing';
import { translate } from '../../messages/i18n';
import type { StitchCommandName } from '../../model/plan';
import { PreviewTransport } from '../../panels/PreviewPanel/PreviewTransport';
import type { Playback } from '../../panels/PreviewPanel/use-playback';
import { advance, initialPlayback, jumpTarget, seek, step, togglePlay } from '../../preview/playback';
import { DARK_STITCH_BG_KEY, readDarkStitchBg, writeDarkStitchBg } from './dark-stitch-bg';
import { stitchFocus } from './stitch-focus';
import { blockAtPlanIndex } from './jump-into-block';
import { stitchStatRows, threadByColor } from './stitch-stats';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const red = { id: 'red', name: 'Red', hex: '#cc2222' };
const blue = { id: 'blue', name: 'Blue', hex: '#2222cc' };

/** A block of one horizontal run of `n` 1 mm stitches at height y, led in by a jump when asked. */
function block(id: string, color: StitchBlock['color'], y: number, n: number, jumpIn = false, hidden = false): StitchBlock {
  const lead = jumpIn ? [{ x: 0, y, cmd: 'jump' as StitchCommandName }] : [];
  const run = Array.from({ length: n }, (_, i) => ({ x: i, y, cmd: 'stitch' as StitchCommandName }));
  return { id, color, stitches: [...lead, ...run], ...(hidden ? { hidden: true as const } : {}) };
}

/** Two runs in one block with a jump between them: a jump start inside the block. */
function twoRuns(id: string, color: StitchBlock['color']): StitchBlock {
  const run = (y: number) => Array.from({ length: 5 }, (_, i) => ({ x: i, y, cmd: 'stitch' as StitchCommandName }));
  return { id, color, stitches: [...run(0), { x: 0, y: 4, cmd: 'jump' }, ...run(4)] };
}

describe('playback over a stitch file plan', () => {
  it('plays from the start when at the end, at 25 stitches a second times the speed, and stops at the end', () => {
    const plan = core.blocksToPlan([block('a', red, 0, 200), block('b', blue, 5, 200)]);
    const n = plan.stitches.length;
    let state = initialPlayback(n);
    expect(state).toMatchObject({ position: n, playing: false, speed: 1 });
    state = togglePlay(state, n);
    expect(state).toMatchObject({ position: 0, playing: true });
    // Per speed: one second, then 0.1 s more whose fraction carries to the next frame.
    for (const [speed, afterOne] of [[1, 25], [4, 100], [16, 400]] as const) {
      const one = advance({ ...state, speed }, plan.stitches, 1).state;
      expect(one.position).toBe(Math.min(afterOne, n));
      const fraction = advance(advance({ ...state, speed }, plan.stitches, 0.03).state, plan.stitches, 0.03).state;
      expect(fraction.position).toBe(Math.floor(0.06 * 25 * speed + 1e-9));
    }
    const done = advance(state, plan.stitches, 60).state;
    expect(done).toMatchObject({ position: n, playing: false });
  });

  it('steps and scrubs paused and within 0 … n', () => {
    const plan = core.blocksToPlan([block('a', red, 0, 10)]);
    const n = plan.stitches.length;
    const playing = togglePlay(initialPlayback(n), n);
    expect(step(playing, n, 1)).toMatchObject({ position: 1, playing: false });
    expect(step({ ...playing, position: 0 }, n, -1).position).toBe(0);
    for (const [to, expected] of [[-5, 0], [3.4, 3], [3.6, 4], [n + 9, n]] as const) expect(seek(playing, n, to).position).toBe(expected);
  });

  it('jumps between jump starts: none before gives 0, none after gives the end', () => {
    // The second block starts with a stitch, so the plan joins it with a colour change and a jump.
    const plan = core.blocksToPlan([twoRuns('a', red), block('b', blue, 9, 5)]);
    const jumps = plan.stitches.flatMap((c, i) => (c.cmd === 'jump' && plan.stitches[i - 1]?.cmd !== 'jump' ? [i] : []));
    expect(jumps).toEqual([5, 12]);
    const n = plan.stitches.length;
    expect(jumpTarget(plan.stitches, 0, 1)).toBe(5);
    expect(jumpTarget(plan.stitches, 5, 1)).toBe(12);
    expect(jumpTarget(plan.stitches, 12, 1)).toBe(n);
    expect(jumpTarget(plan.stitches, 12, -1)).toBe(5);
    expect(jumpTarget(plan.stitches, 5, -1)).toBe(0);
    expect(jumpTarget(plan.stitches, 0, -1)).toBe(0);
  });
});

function playbackAt(position: number): Playback {
  const noop = () => {};
  return {
    state: { ...initialPlayback(0), position },
    stop: null,
    nextThread: null,
    togglePlay: noop,
    restart: noop,
    toEnd: noop,
    stepBy: noop,
    jump: noop,
    seek: noop,
    setSpeed: noop,
    resume: noop,
  };
}

/** The disabled state of the transport button titled by a message key. */
function disabled(markup: string, key: Parameters<typeof translate>[0]): boolean {
  const button = markup.match(new RegExp(`<button[^>]*title="${translate(key)}"[^>]*>`))?.[0];
  if (!button) throw new Error(`no button ${key}`);
  return / disabled=""/.test(button);
}

describe('the transport and scrubber', () => {
  it.each([
    { at: 0, length: 40, prevJump: true, toEnd: false },
    { at: 17, length: 40, prevJump: false, toEnd: false },
    { at: 40, length: 40, prevJump: false, toEnd: true },
  ])('at $at of $length: previous jump disabled $prevJump, to end disabled $toEnd', ({ at, length, prevJump, toEnd }) => {
    const markup = renderToStaticMarkup(<PreviewTransport playback={playbackAt(at)} length={length} glyphs={{ prevJump: '⇤', stepBack: '−', stepFwd: '+', nextJump: '⇥' }} />);
    expect(disabled(markup, 'preview.prevJump')).toBe(prevJump);
    expect(disabled(markup, 'preview.toEnd')).toBe(toEnd);
    expect(disabled(markup, 'preview.play')).toBe(false);
    const scrubber = markup.match(/<input[^>]*type="range"[^>]*>/)![0];
    expect(scrubber).toContain(`max="${length}"`);
    expect(scrubber).toContain(`value="${at}"`);
    expect(markup).toContain('⇤');
    expect(markup).toContain(translate('preview.stitchCounter', { i: String(at), n: String(length) }));
  });

  it('disables everything on an empty plan', () => {
    const markup = renderToStaticMarkup(<PreviewTransport playback={playbackAt(0)} length={0} />);
    for (const key of ['preview.play', 'preview.restart', 'preview.nextJump', 'stitch.stepFwd'] as const) expect(disabled(markup, key)).toBe(true);
  });
});

describe('the statistics of a stitch file', () => {
  it('lists count, colour changes, size and density from the plan core builds', () => {
    // Rows 0.4 mm apart over 10 × 8 mm: dense.
    const rows = Array.from({ length: 21 }, (_, r) => [0, 10].map((x) => ({ x: r % 2 ? 10 - x : x, y: r * 0.4, cmd: 'stitch' as StitchCommandName }))).flat();
    const plan = core.blocksToPlan([{ id: 'f', color: red, stitches: rows }, block('g', blue, 8, 3)]);
    const stats = stitchStatRows(plan)!;
    const value = (key: Parameters<typeof translate>[0]) => stats.find((r) => r.term === translate(key))!;
    expect(value('preview.stats.stitches').value).toBe(String(plan.stats.stitchCount));
    expect(value('preview.stats.colorChanges').value).toBe('1');
    expect(value('preview.stats.size').value).toBe(translate('preview.stats.sizeValue', { w: '10', h: '8' }));
    const lpm = plan.stats.threadMm / (1.25 * 1.15) / (10 * 8);
    expect(lpm).toBeGreaterThanOrEqual(2.5);
    expect(value('preview.stats.density').value).toBe(translate('preview.densityValue', { q: translate('preview.density.high'), sp: (1 / lpm).toFixed(2) }));
    expect(value('preview.stats.density').hint).toBe(translate('preview.densityHint', { lpm: lpm.toFixed(1) }));
  });

  it('shows a dash without density and nothing for an all-hidden tab', () => {
    const line = core.blocksToPlan([block('a', red, 0, 11)]);
    expect(stitchStatRows(line)!.find((r) => r.term === translate('preview.stats.density'))!.value).toBe('–');
    const hidden = core.blocksToPlan([block('a', red, 0, 11, false, true)]);
    expect(hidden.stitches).toEqual([]);
    expect(stitchStatRows(hidden)).toBeNull();
    expect(threadByColor(hidden)).toEqual([]);
  });

  it('sums the thread of blocks in the same colour into one row, all rows adding up to the plan', () => {
    const plan = core.blocksToPlan([block('a', red, 0, 11), block('b', blue, 5, 6, true), block('c', red, 10, 21, true)]);
    const rows = threadByColor(plan);
    expect(rows.map((r) => r.name)).toEqual(['Red', 'Blue']);
    expect(rows[0]!.mm / rows[1]!.mm).toBeCloseTo(30 / 5, 9);
    expect(rows[0]!.mm + rows[1]!.mm).toBeCloseTo(plan.stats.threadMm, 9);
    expect(rows[1]!.thread).toBe(translate('preview.stats.threadValue', { m: (rows[1]!.mm / 1000).toFixed(2) }));
  });
});

describe('a jump target among the blocks', () => {
  it('names the block holding it and the offset, and none for what the plan puts between blocks', () => {
    const blocks = [twoRuns('a', red), block('h', blue, 1, 3, false, true), block('b', blue, 9, 5), block('c', red, 12, 4, true)];
    const plan = core.blocksToPlan(blocks);
    const starts = core.blockPlanStarts(blocks);
    // Every command the plan took from a block maps back to it.
    blocks.forEach((b, k) => {
      if (starts[k]! < 0) return;
      b.stitches.forEach((s, offset) => expect(plan.stitches[starts[k]! + offset]).toEqual(s));
    });
    const cases: [number, { id: string; offset: number } | null][] = [
      [0, { id: 'a', offset: 1 }],
      [5, { id: 'a', offset: 5 }],
      // The colour change and the joining jump before block b.
      [11, null],
      [12, null],
      [13, { id: 'b', offset: 1 }],
      [14, { id: 'b', offset: 1 }],
      // Block c brings its own jump: only the colour change lies between.
      [18, null],
      [19, { id: 'c', offset: 1 }],
      [plan.stitches.length - 1, null],
      [plan.stitches.length, null],
    ];
    expect(plan.stitches[11]!.cmd).toBe('colorChange');
    expect(plan.stitches[12]!.cmd).toBe('jump');
    expect(plan.stitches[19]!.cmd).toBe('jump');
    for (const [index, expected] of cases) expect(blockAtPlanIndex(blocks, starts, index), `index ${index}`).toEqual(expected);
  });
});

describe('the highlighted blocks', () => {
  it('number the selected blocks among the drawn ones, skipping hidden and empty blocks', () => {
    const empty: StitchBlock = { id: 'e', color: red, stitches: [{ x: 0, y: 0, cmd: 'end' }] };
    const blocks = [block('a', red, 0, 3), block('h', blue, 1, 3, false, true), empty, block('b', blue, 2, 3), block('c', red, 3, 3)];
    expect(core.blocksToPlan(blocks).threadOrder).toHaveLength(3);
    expect(stitchFocus(blocks, ['c', 'h', 'a'])).toEqual([0, 2]);
    expect(stitchFocus(blocks, ['b'])).toEqual([1]);
    expect(stitchFocus(blocks, [])).toEqual([]);
  });
});

describe('the dark stitch background', () => {
  const memory = (): Storage => {
    const items = new Map<string, string>();
    return { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => void items.set(k, v) } as Storage;
  };
  it('is dark until "0" is stored, and stores "1" or "0"', () => {
    const store = memory();
    expect(readDarkStitchBg(store)).toBe(true);
    expect(readDarkStitchBg(null)).toBe(true);
    writeDarkStitchBg(false, store);
    expect(store.getItem(DARK_STITCH_BG_KEY)).toBe('0');
    expect(readDarkStitchBg(store)).toBe(false);
    writeDarkStitchBg(true, store);
    expect(store.getItem(DARK_STITCH_BG_KEY)).toBe('1');
    expect(readDarkStitchBg(store)).toBe(true);
    const refusing = { getItem: () => null, setItem: () => { throw new Error('full'); } } as unknown as Storage;
    expect(() => writeDarkStitchBg(false, refusing)).not.toThrow();
  });
});
