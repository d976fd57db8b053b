import { describe, expect, it } from 'vitest';
import { type PendingPicks, pickBanner, toolHintKey } from './canvas-hints';

const none: PendingPicks = { radial: false, knifePath: false, fillGuide: false, patternMotif: false, textPath: false, error: null };

describe('the canvas hints', () => {
  it.each([
    ['pen', false, false, 'editor.hint.pen'],
    ['fillAngle', false, true, 'editor.hint.fillAngle.touch'],
    ['select', true, false, 'editor.hint.scale'],
    ['select', false, false, null],
    ['freehand', false, false, null],
  ] as const)('the %s tool (frame %s, touch %s) hints %s', (tool, frame, touch, key) => {
    expect(toolHintKey(tool, frame, touch)).toBe(key);
  });

  it.each([
    [{}, null],
    [{ textPath: true, patternMotif: true }, { hint: 'editor.pattern.pickHint' }],
    [{ textPath: true, fillGuide: true, knifePath: true }, { hint: 'editor.knifePath.pickHint' }],
    [{ fillGuide: true, radial: true }, { hint: 'pattern.radial.pickHint' }],
    [{ fillGuide: true, error: 'too short' }, { error: 'too short' }],
    // A refusal outlives nothing: without a waiting pick there is no banner.
    [{ error: 'too short' }, null],
  ])('%o shows %o', (picks, banner) => {
    expect(pickBanner({ ...none, ...picks })).toEqual(banner);
  });
});

describe('the radial pivot marks', () => {
  it('show the pivot of each radial pattern a selected object belongs to, once', async () => {
    const { radialPivots } = await import('./RadialPivotMarks');
    const object = (id: string, genId?: string) => ({ id, ...(genId ? { genId } : {}) });
    const project = {
      objects: [object('a', 'g1'), object('b', 'g1'), object('c', 'g2'), object('d')],
      generators: { g1: { kind: 'pattern', radial: { pivot: { x: 3, y: 4 } } }, g2: { kind: 'pattern', path: {} } },
    } as unknown as Parameters<typeof radialPivots>[0];
    expect(radialPivots(project, ['a', 'b', 'c', 'd'])).toEqual([{ x: 3, y: 4 }]);
    expect(radialPivots(project, ['d'])).toEqual([]);
  });
});
