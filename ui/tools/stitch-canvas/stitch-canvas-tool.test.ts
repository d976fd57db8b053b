import { describe, expect, it } from 'vitest';
import { type Rect, type StitchCanvasHost, type StitchPointerInfo, StitchCanvasTool } from './stitch-canvas-tool';

// One pixel is one millimetre here; block 'a' lies at x 0 … 10, 'b' at x 20 … 30, both on y = 0.
function setup(selected: string[] = []) {
  const log: string[] = [];
  let selection: readonly string[] = selected;
  const host: StitchCanvasHost = {
    blockAt: (p) => (Math.abs(p.y) > 5 ? null : p.x >= -5 && p.x <= 15 ? 'a' : p.x >= 15 && p.x <= 35 ? 'b' : null),
    blocksInRect: (r: Rect) => ['a', 'b'].filter((id) => (id === 'a' ? r.minX <= 10 && r.maxX >= 0 : r.minX <= 30 && r.maxX >= 20) && r.minY <= 0 && r.maxY >= 0),
    selection: () => selection,
    select: (ids) => {
      selection = ids;
      log.push(`select ${ids.join(',')}`);
    },
    moveBlocks: (ids, dx, dy) => log.push(`move ${ids.join(',')} ${dx} ${dy}`),
    showDrag: (drag) => log.push(drag ? `drag ${drag.dx}` : 'drag end'),
    showMarquee: (rect) => log.push(rect ? 'marquee' : 'marquee end'),
    pan: (dx, dy, done) => log.push(`pan ${dx} ${dy}${done ? ' done' : ''}`),
  };
  const tool = new StitchCanvasTool(host);
  tool.enter();
  const at = (x: number, y: number, extra: Partial<StitchPointerInfo> = {}): StitchPointerInfo => ({
    point: { x, y },
    canvasPoint: { x, y },
    shiftKey: false,
    altKey: false,
    button: 0,
    ...extra,
  });
  return { tool, log, at, selection: () => selection };
}

describe('the stitch-file canvas tool', () => {
  it('drags a hit block past 4 px and moves it once on release; the selection it belongs to goes with it', () => {
    const { tool, log, at } = setup(['b', 'a']);
    tool.pointerDown(at(5, 0));
    expect(tool.path()).toBe('stitch_canvas.pointing_block');
    tool.pointerMove(at(8, 0));
    expect(tool.path()).toBe('stitch_canvas.pointing_block');
    tool.pointerMove(at(12, 1));
    expect(tool.path()).toBe('stitch_canvas.dragging_blocks');
    tool.pointerUp(at(15, 2));
    expect(log).toEqual(['drag 7', 'drag 10', 'drag end', 'move b,a 10 2']);
    expect(tool.path()).toBe('stitch_canvas.idle');
  });

  it('a dragged block outside the selection becomes the selection alone', () => {
    const { tool, log, at, selection } = setup(['b']);
    tool.pointerDown(at(5, 0));
    tool.pointerMove(at(5, 10));
    tool.pointerUp(at(5, 10));
    expect(selection()).toEqual(['a']);
    expect(log.at(-1)).toBe('move a 0 10');
  });

  it('a press that travels 3 px selects the block on release and moves nothing', () => {
    const { tool, log, at, selection } = setup(['b']);
    tool.pointerDown(at(5, 0));
    tool.pointerMove(at(8, 0));
    tool.pointerUp(at(8, 0));
    expect(selection()).toEqual(['a']);
    expect(log.some((l) => l.startsWith('move') || l.startsWith('drag'))).toBe(false);
  });

  const marquees: { name: string; before: string[]; from: [number, number]; to: [number, number]; shift: boolean; after: string[] }[] = [
    { name: 'catches both blocks', before: [], from: [-2, -8], to: [25, 3], shift: false, after: ['a', 'b'] },
    { name: 'replaces the selection', before: ['a'], from: [18, -8], to: [40, 3], shift: false, after: ['b'] },
    { name: 'adds with Shift, even when starting on a thread', before: ['a'], from: [5, -1], to: [40, 3], shift: true, after: ['a', 'b'] },
    { name: 'an empty one clears', before: ['a', 'b'], from: [-2, 10], to: [40, 20], shift: false, after: [] },
    { name: 'an empty one with Shift keeps', before: ['a'], from: [-2, 10], to: [40, 20], shift: true, after: ['a'] },
  ];
  for (const m of marquees) {
    it(`a marquee ${m.name}`, () => {
      const { tool, log, at, selection } = setup(m.before);
      tool.pointerDown(at(...m.from, { shiftKey: m.shift }));
      expect(tool.path()).toBe('stitch_canvas.marquee');
      tool.pointerMove(at(...m.to, { shiftKey: m.shift }));
      tool.pointerUp(at(...m.to, { shiftKey: m.shift }));
      expect(selection()).toEqual(m.after);
      expect(log.filter((l) => l.startsWith('marquee'))).toEqual(['marquee', 'marquee end']);
      expect(log.some((l) => l.startsWith('move'))).toBe(false);
    });
  }

  const clicks: { name: string; before: string[]; x: number; y: number; shift: boolean; after: string[] }[] = [
    { name: 'on a thread selects it alone', before: ['b'], x: 5, y: 0, shift: false, after: ['a'] },
    { name: 'with Shift adds a block', before: ['b'], x: 5, y: 0, shift: true, after: ['b', 'a'] },
    { name: 'with Shift toggles a selected block off', before: ['a', 'b'], x: 25, y: 0, shift: true, after: ['a'] },
    { name: 'on empty ground clears', before: ['a'], x: 50, y: 50, shift: false, after: [] },
  ];
  for (const c of clicks) {
    it(`a click ${c.name}`, () => {
      const { tool, at, selection } = setup(c.before);
      tool.pointerDown(at(c.x, c.y, { shiftKey: c.shift }));
      tool.pointerUp(at(c.x + 1, c.y, { shiftKey: c.shift }));
      expect(selection()).toEqual(c.after);
    });
  }

  it('pans with the middle button or Space, over blocks too, and selects nothing', () => {
    for (const extra of [{ button: 1 }, { spaceKey: true }]) {
      const { tool, log, at, selection } = setup(['b']);
      tool.pointerDown(at(5, 0, extra));
      expect(tool.path()).toBe('stitch_canvas.panning');
      tool.pointerMove(at(9, 3, extra));
      tool.pointerUp(at(10, 4, extra));
      expect(log).toEqual(['pan 4 3', 'pan 5 4 done']);
      expect(selection()).toEqual(['b']);
    }
  });

  it('a cancelled drag moves nothing and clears its outlines', () => {
    const { tool, log, at } = setup();
    tool.pointerDown(at(5, 0));
    tool.pointerMove(at(20, 0));
    tool.cancel();
    expect(log.at(-1)).toBe('drag end');
    expect(log.some((l) => l.startsWith('move'))).toBe(false);
    expect(tool.path()).toBe('stitch_canvas.idle');
  });
});
