import { describe, expect, it, vi } from 'vitest';
import type { StitchCommand } from '../model/plan';
import { JEF_STOPS_HIDDEN_KEY, createJefStopNotice } from './jef-stop-notice';

const stitch = (cmd: StitchCommand['cmd']): StitchCommand => ({ x: 0, y: 0, cmd });
const withStop = { stitches: [stitch('stitch'), stitch('stop'), stitch('stitch')] };
const withoutStop = { stitches: [stitch('stitch'), stitch('colorChange'), stitch('stitch')] };

function memory(initial: Record<string, string> = {}) {
  const items = new Map(Object.entries(initial));
  const store = {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
  } as unknown as Storage;
  return { items, store: () => store };
}

describe('the JEF stop notice', () => {
  it.each([
    ['a JEF of a plan without stops', 'jef', withoutStop, {}],
    ['another format of a plan with stops', 'dst', withStop, {}],
    ['a plan with stops once the notice is turned off', 'all', withStop, { [JEF_STOPS_HIDDEN_KEY]: '1' }],
  ])('lets %s go on without asking', async (_case, format, plan, stored) => {
    const notice = createJefStopNotice(memory(stored).store);
    expect(await notice.getState().request(format, plan)).toBe(true);
    expect(notice.getState().open).toBe(false);
  });

  it.each([
    ['a JEF file', 'jef'],
    ['all formats', 'all'],
  ])('asks before machine stops go into %s and answers what the user chose', async (_case, format) => {
    const notice = createJefStopNotice(memory().store);
    const asked = notice.getState().request(format, withStop);
    expect(notice.getState().open).toBe(true);
    notice.getState().dismiss(true);
    expect(await asked).toBe(true);
    expect(notice.getState().open).toBe(false);
    const cancelled = notice.getState().request(format, withStop);
    notice.getState().dismiss(false);
    expect(await cancelled).toBe(false);
  });

  it('refuses a second request at once while one waits', async () => {
    const notice = createJefStopNotice(memory().store);
    const first = notice.getState().request('jef', withStop);
    expect(await notice.getState().request('dst', withoutStop)).toBe(false);
    expect(notice.getState().open).toBe(true);
    notice.getState().dismiss(true);
    expect(await first).toBe(true);
  });

  it('stores "never again" only with an export, and asks no more after it, also in a new window', async () => {
    const { items, store } = memory();
    const notice = createJefStopNotice(store);
    const cancelled = notice.getState().request('jef', withStop);
    notice.getState().dismiss(false, true);
    expect(await cancelled).toBe(false);
    expect(items.has(JEF_STOPS_HIDDEN_KEY)).toBe(false);

    const never = notice.getState().request('jef', withStop);
    notice.getState().dismiss(true, true);
    expect(await never).toBe(true);
    expect(items.get(JEF_STOPS_HIDDEN_KEY)).toBe('1');
    expect(await notice.getState().request('all', withStop)).toBe(true);
    expect(notice.getState().open).toBe(false);
    expect(await createJefStopNotice(store).getState().request('jef', withStop)).toBe(true);
  });

  it('treats refusing storage as not hidden and keeps "never again" for the session', async () => {
    const refusing = {
      getItem: vi.fn(() => {
        throw new Error('denied');
      }),
      setItem: vi.fn(() => {
        throw new Error('quota');
      }),
    } as unknown as Storage;
    const notice = createJefStopNotice(() => refusing);
    const asked = notice.getState().request('jef', withStop);
    expect(notice.getState().open).toBe(true);
    notice.getState().dismiss(true, true);
    expect(await asked).toBe(true);
    expect(refusing.setItem).toHaveBeenCalledWith(JEF_STOPS_HIDDEN_KEY, '1');
    expect(await notice.getState().request('jef', withStop)).toBe(true);
  });
});
