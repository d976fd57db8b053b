import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setLocale, translate } from '../messages/i18n';
import { TIP_TIMING, createTipMachine, placeTip, tipArea, tipContent, tipMaxSize } from './touch-tips';

beforeEach(() => {
  vi.useFakeTimers();
  setLocale('en');
});
afterEach(() => vi.useRealTimers());

function machine(mouseHovers = false) {
  const events: string[] = [];
  const tips = createTipMachine<string>(
    { show: (target) => events.push(`show ${target}`), hide: () => events.push('hide') },
    { set: (run, ms) => setTimeout(run, ms), clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>) },
    mouseHovers,
  );
  return { tips, events };
}

describe('the long press', () => {
  it('shows after 450 ms, swallows the click that ends it and lingers 1600 ms after release', () => {
    const { tips, events } = machine();
    tips.down('touch', 'select', 100, 100);
    vi.advanceTimersByTime(TIP_TIMING.pressShowMs - 1);
    expect(events).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(events).toEqual(['show select']);
    tips.up();
    expect(tips.click()).toBe(true);
    vi.advanceTimersByTime(TIP_TIMING.lingerMs - 1);
    expect(events).toEqual(['show select']);
    vi.advanceTimersByTime(1);
    expect(events).toEqual(['show select', 'hide']);
  });

  it.each([
    ['moves 11 px', (t: ReturnType<typeof machine>['tips']) => t.move(111, 100), []],
    ['moves 10 px', (t: ReturnType<typeof machine>['tips']) => t.move(106, 108), ['show select']],
    ['is lifted early', (t: ReturnType<typeof machine>['tips']) => t.up(), []],
  ])('that %s', (_case, between, shown) => {
    const { tips, events } = machine();
    tips.down('pen', 'select', 100, 100);
    vi.advanceTimersByTime(200);
    between(tips);
    vi.advanceTimersByTime(1000);
    expect(events).toEqual(shown);
  });

  it('leaves a short tap\'s click alone and ignores mouse presses', () => {
    const { tips, events } = machine();
    tips.down('touch', 'select', 0, 0);
    tips.up();
    expect(tips.click()).toBe(false);
    tips.down('mouse', 'select', 0, 0);
    vi.advanceTimersByTime(1000);
    expect(events).toEqual([]);
  });

  it('on a scrub area or an element with its own long press hides the tip and shows none', () => {
    const { tips, events } = machine();
    tips.hover('pen', 0, 'node');
    vi.advanceTimersByTime(TIP_TIMING.hoverShowMs);
    tips.down('touch', 'width', 0, 0, true);
    vi.advanceTimersByTime(1000);
    expect(events).toEqual(['show node', 'hide']);
  });
});

describe('the pen hover', () => {
  it('shows after 500 ms, keeps the tip on the same element and hides 80 ms after leaving', () => {
    const { tips, events } = machine();
    tips.hover('pen', 0, 'pen');
    vi.advanceTimersByTime(300);
    tips.hover('pen', 0, 'pen');
    vi.advanceTimersByTime(200);
    expect(events).toEqual(['show pen']);
    tips.hover('pen', 0, null);
    vi.advanceTimersByTime(50);
    // Back before the hide ran: the tip stays.
    tips.hover('pen', 0, 'pen');
    vi.advanceTimersByTime(1000);
    expect(events).toEqual(['show pen']);
    tips.hover('pen', 0, null);
    vi.advanceTimersByTime(TIP_TIMING.hoverHideMs);
    expect(events).toEqual(['show pen', 'hide']);
  });

  it('restarts its timer on another element', () => {
    const { tips, events } = machine();
    tips.hover('pen', 0, 'pen');
    vi.advanceTimersByTime(400);
    tips.hover('pen', 0, 'line');
    vi.advanceTimersByTime(400);
    expect(events).toEqual([]);
    vi.advanceTimersByTime(100);
    expect(events).toEqual(['show line']);
  });

  it.each([
    ['a pen touching the screen', 'pen', 1, false, []],
    ['a mouse on a touch screen', 'mouse', 0, false, []],
    ['a mouse on a tablet that has one', 'mouse', 0, true, ['show rect']],
  ] as const)('is not shown for %s unless allowed', (_case, pointer, buttons, mouseHovers, shown) => {
    const { tips, events } = machine(mouseHovers);
    tips.hover(pointer, buttons, 'rect');
    vi.advanceTimersByTime(1000);
    expect(events).toEqual(shown);
  });
});

describe('the tip\'s content', () => {
  it.each([
    ['a help key', { title: 'Select (V)', helpKey: 'select' }, { name: translate('iconhelp.select.name'), body: translate('iconhelp.select.text') }],
    ['a help key the catalogue lacks', { title: 'Odd', helpKey: 'no-such-icon' }, { name: 'Odd' }],
    ['only a title', { title: 'Zoom to fit' }, { name: 'Zoom to fit' }],
    ['neither', { title: '  ' }, null],
  ])('of an element with %s', (_case, element, content) => {
    expect(tipContent(element)).toEqual(content);
  });
});

describe('the tip\'s place', () => {
  const area = tipArea({ left: 0, top: 0, width: 1000, height: 660 }, { top: 20, right: 0, bottom: 0, left: 0 });
  const tip = { width: 200, height: 60 };

  it('keeps off the margins and the safe-area insets', () => {
    expect(area).toEqual({ left: 8, top: 28, width: 984, height: 624 });
    expect(tipMaxSize(1000, 660)).toEqual({ width: 320, height: 644 });
    expect(tipMaxSize(60, 30)).toEqual({ width: 80, height: 40 });
  });

  it.each([
    ['above an element with room above', { left: 400, top: 300, width: 40, height: 40 }, { left: 320, top: 232 }],
    ['below an element at the top edge', { left: 400, top: 30, width: 40, height: 40 }, { left: 320, top: 78 }],
    ['clamped inside at the left edge', { left: 0, top: 300, width: 40, height: 40 }, { left: 8, top: 232 }],
    ['on the roomier side when neither fits', { left: 400, top: 60, width: 40, height: 560 }, { left: 320, top: 592 }],
  ])('goes %s', (_case, anchor, place) => {
    expect(placeTip(anchor, tip, area)).toEqual(place);
  });
});
