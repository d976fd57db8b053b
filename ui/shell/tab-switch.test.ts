import { describe, expect, it } from 'vitest';
import { EDGE_ZONE_PX, edgeScrollSpeed } from './tab-strip';
import { LOAD_BUSY, createTabSwitcher } from './tab-switch';

/** Frames that advance only when the test says so. */
function manualFrames() {
  let waiting: (() => void)[] = [];
  return {
    frame: () => new Promise<void>((resolve) => waiting.push(resolve)),
    async pass(n = 1) {
      for (let i = 0; i < n; i += 1) {
        const now = waiting;
        waiting = [];
        for (const resolve of now) resolve();
        await Promise.resolve();
        await Promise.resolve();
      }
    },
  };
}

function setup(heavy: ReadonlySet<string>) {
  const frames = manualFrames();
  const log: string[] = [];
  let busy: string | null = null;
  const switcher = createTabSwitcher<string>({
    needsWait: (tab) => heavy.has(tab),
    busy: { get: () => busy, set: (name) => ((busy = name), log.push(`busy:${name}`)) },
    frame: frames.frame,
  });
  return { frames, log, switcher, busy: () => busy, setBusy: (name: string | null) => (busy = name) };
}

describe('a heavy tab switch', () => {
  it('shows loading for two frames, switches, and clears it two frames later', async () => {
    const { frames, log, switcher, busy } = setup(new Set(['big']));
    const done = switcher.run('big', () => log.push('switch'));
    expect(log).toEqual(['busy:load']);
    await frames.pass(1);
    expect(log).toEqual(['busy:load']);
    await frames.pass(1);
    expect(log).toEqual(['busy:load', 'switch']);
    await frames.pass(2);
    await done;
    expect(log).toEqual(['busy:load', 'switch', 'busy:null']);
    expect(busy()).toBeNull();
  });

  it('a light tab switches at once and never says loading', async () => {
    const { log, switcher } = setup(new Set());
    await switcher.run('small', () => log.push('switch'));
    expect(log).toEqual(['switch']);
  });

  it('a newer switch cancels one still waiting, and only the last clears loading', async () => {
    const { frames, log, switcher } = setup(new Set(['a', 'b']));
    const first = switcher.run('a', () => log.push('switch a'));
    await frames.pass(1);
    const second = switcher.run('b', () => log.push('switch b'));
    await frames.pass(4);
    await Promise.all([first, second]);
    expect(log.filter((l) => l.startsWith('switch'))).toEqual(['switch b']);
    expect(log.at(-1)).toBe('busy:null');
  });

  it('leaves a busy state that another road set meanwhile', async () => {
    const { frames, switcher, busy, setBusy } = setup(new Set(['big']));
    const done = switcher.run('big', () => setBusy('compute'));
    await frames.pass(4);
    await done;
    expect(busy()).toBe('compute');
    expect(LOAD_BUSY).toBe('load');
  });
});

describe('the tab strip scrolling itself while a tab is dragged', () => {
  const [left, right] = [100, 700];
  it.each([
    ['in the middle', 400, 0],
    ['at the inner edge of the left zone', left + EDGE_ZONE_PX, 0],
    ['halfway into the left zone', left + EDGE_ZONE_PX / 2, -175],
    ['on the left edge', left, -700],
    ['past the right edge', right + 40, 700],
    ['halfway into the right zone', right - EDGE_ZONE_PX / 2, 175],
  ])('%s', (_name, x, speed) => {
    expect(edgeScrollSpeed(x, left, right)).toBeCloseTo(speed, 6);
  });

  it('a strip narrower than both zones splits its width between them', () => {
    expect(edgeScrollSpeed(150, 100, 200)).toBe(0);
    expect(edgeScrollSpeed(100, 100, 200)).toBe(-700);
  });
});
