import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { MATRIX_DEFAULTS, testMatrixObjects, withMode } from './test-matrix';

afterEach(() => setLocale('en'));

const ids = () => {
  let n = 0;
  return () => `sq-${++n}`;
};
const centre = (o: DesignObject) => {
  const xs = o.path.subpaths[0]!.anchors.map((a) => a.p.x);
  const ys = o.path.subpaths[0]!.anchors.map((a) => a.p.y);
  return { x: (Math.min(...xs) + Math.max(...xs)) / 2, y: (Math.min(...ys) + Math.max(...ys)) / 2, w: Math.max(...xs) - Math.min(...xs) };
};

describe('the test matrix options', () => {
  it('switching to quilt holds the stitch lengths to 5 mm: 2, 3, 7 become 2, 3, 5', () => {
    const fill = { ...MATRIX_DEFAULTS, lengths: [2, 3, 7] as const };
    expect(withMode(fill, 'quilt').lengths).toEqual([2, 3, 5]);
    expect(withMode(fill, 'fill').lengths).toEqual([2, 3, 7]);
  });
});

describe('the test matrix objects', () => {
  it('are nine visible unlocked 15 mm squares, 17 mm apart and centred, columns by length and rows by spacing', () => {
    const objects = testMatrixObjects(MATRIX_DEFAULTS, 'c1', 'Standard', ids());
    expect(objects).toHaveLength(9);
    expect(objects.every((o) => o.visible && !o.locked && o.colorId === 'c1' && o.path.subpaths[0]!.closed)).toBe(true);
    expect(objects.map(centre)).toEqual(
      [-17, 0, 17].flatMap((y) => [-17, 0, 17].map((x) => ({ x, y, w: 15 }))),
    );
    const [topLeft, , , , , , , , bottomRight] = objects;
    expect(topLeft!.params).toEqual({ mode: 'fill', pattern: 'standard', angleDeg: 45, spacingMm: 0.2, maxStitchLenMm: 2, underlay: 'zigzag', pullCompMm: 0.2 });
    expect(bottomRight!.params).toMatchObject({ spacingMm: 0.4, maxStitchLenMm: 4 });
    expect(objects.map((o) => o.name).slice(0, 4)).toEqual(['Standard 2.0 / 0.20', 'Standard 3.0 / 0.20', 'Standard 4.0 / 0.20', 'Standard 2.0 / 0.30']);
    expect(new Set(objects.map((o) => o.id)).size).toBe(9);
  });

  it('in quilt mode take the pattern, style and sizes, named in the interface’s number format', () => {
    setLocale('de');
    const options = { ...withMode(MATRIX_DEFAULTS, 'quilt'), quiltPattern: 'honeycomb' as const, quiltStyle: 'bean' as const, lengths: [2.5, 3, 4] as const };
    const objects = testMatrixObjects(options, 'c1', 'Waben', ids());
    expect(objects[0]!.params).toEqual({ mode: 'quilt', pattern: 'honeycomb', sizeMm: 5, angleDeg: 0, stitchLenMm: 2.5, style: 'bean', frame: true });
    expect(objects[8]!.params).toMatchObject({ sizeMm: 15, stitchLenMm: 4 });
    expect(objects[0]!.name).toBe('Waben 2,5 / 5,00');
  });
});
