import { afterEach, describe, expect, it, vi } from 'vitest';
import type { StitchBlock } from '../engine/operations/files';
import type { DesignObject } from '../model/project';
import { renderProjectPreview, renderStitchPreview } from './document-previews';

/** A 2D context that writes down what is drawn, one line per call or style in effect. */
function recordingPage() {
  const log: string[] = [];
  const ctx: Record<string, unknown> = {
    setTransform: (...m: number[]) => log.push(`transform ${m.map((v) => +v.toFixed(3)).join(' ')}`),
    fillRect: (...r: number[]) => log.push(`fillRect ${ctx.fillStyle} ${r.join(' ')}`),
    beginPath: () => log.push('begin'),
    moveTo: (x: number, y: number) => log.push(`move ${x} ${y}`),
    lineTo: (x: number, y: number) => log.push(`line ${x} ${y}`),
    bezierCurveTo: (...p: number[]) => log.push(`curve ${p.slice(4).join(' ')}`),
    closePath: () => log.push('close'),
    fill: (rule?: unknown) => log.push(`fill ${ctx.fillStyle} ${typeof rule === 'string' ? rule : `path ${(rule as { d: string }).d}`}`),
    stroke: () => log.push(`stroke ${ctx.strokeStyle} ${ctx.lineWidth}`),
  };
  const canvas = { width: 0, height: 0, getContext: () => ctx, toDataURL: () => 'data:image/png;base64,AAAA' };
  vi.stubGlobal('document', { createElement: () => canvas });
  vi.stubGlobal('Path2D', class {
    constructor(readonly d: string) {}
  });
  return { log, canvas };
}

afterEach(() => {
  vi.unstubAllGlobals();
});

const square = (x: number, y: number, side: number) => ({
  subpaths: [{ closed: true, anchors: [[x, y], [x + side, y], [x + side, y + side], [x, y + side]].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }],
});

const object = (id: string, mode: string, extra: Partial<DesignObject> = {}): DesignObject =>
  ({ id, name: id, path: square(0, 0, 20), colorId: 'red', params: { mode, widthMm: 0.2 }, visible: true, locked: false, ...extra }) as unknown as DesignObject;

const palette = [{ id: 'red', hex: '#ff0000', name: 'Red' }] as never;

describe('the preview of a saved design', () => {
  it('fits the visible shapes into the square with a 6-pixel margin and draws each by its mode', () => {
    const { log, canvas } = recordingPage();
    const core = { satinOutlinePathText: (_p: unknown, params: { widthMm: number }) => (params.widthMm > 1 ? 'M0 0L1 1Z' : null) };
    const objects = [
      object('fill', 'fill'),
      object('wide satin', 'satin', { params: { mode: 'satin', widthMm: 3 } as never }),
      object('thin satin', 'satin'),
      object('line', 'running', { colorId: 'gone' }),
      object('hidden', 'fill', { visible: false, path: square(500, 500, 10) }),
      object('mark', 'running', { registration: true, path: square(-500, -500, 10) }),
    ];
    expect(renderProjectPreview(core as never, objects, palette, 100)).toBe('data:image/png;base64,AAAA');
    expect([canvas.width, canvas.height]).toEqual([100, 100]);
    // 20 mm into 88 pixels, centred: the hidden shape and the mark do not count.
    expect(log.slice(0, 2)).toEqual(['fillRect #ffffff 0 0 100 100', 'transform 4.4 0 0 4.4 6 6']);
    expect(log.filter((line) => /^(fill|stroke) /.test(line))).toEqual([
      'fill #ff0000 evenodd',
      'fill #ff0000 path M0 0L1 1Z',
      'stroke #ff0000 0.6',
      'stroke #000000 0.7',
    ]);
  });

  it('is none without a visible shape or a drawing surface', () => {
    const core = { satinOutlinePathText: () => null };
    expect(renderProjectPreview(core, [object('a', 'fill')], palette)).toBeNull(); // no document under Node
    recordingPage();
    expect(renderProjectPreview(core, [object('a', 'fill', { visible: false })], palette)).toBeNull();
    vi.stubGlobal('document', { createElement: () => ({ getContext: () => null }) });
    expect(renderProjectPreview(core, [object('a', 'fill')], palette)).toBeNull();
  });
});

describe('the preview of a saved stitch document', () => {
  const block = (hex: string, stitches: [string, number, number][], extra: Partial<StitchBlock> = {}): StitchBlock =>
    ({ id: hex, color: { id: hex, hex, name: hex }, stitches: stitches.map(([cmd, x, y]) => ({ cmd, x, y })), ...extra }) as StitchBlock;

  it('fits the stitch commands alone and breaks each block line at every other command', () => {
    const { log } = recordingPage();
    const blocks = [
      block('#111111', [['jump', -400, -400], ['stitch', 0, 0], ['stitch', 10, 0], ['jump', 10, 5], ['stitch', 10, 5], ['stitch', 0, 5]]),
      block('#222222', [['stitch', 900, 900]], { hidden: true }),
      block('#333333', []),
    ];
    expect(renderStitchPreview(blocks, 100)).not.toBeNull();
    expect(log).toEqual([
      'fillRect #ffffff 0 0 100 100',
      'transform 8.8 0 0 8.8 6 28',
      'begin',
      'move 0 0',
      'line 10 0',
      'move 10 5',
      'line 0 5',
      'stroke #111111 0.6',
    ]);
  });
});
