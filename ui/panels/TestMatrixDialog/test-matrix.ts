// The test matrix design: nine squares in three columns of stitch length
// and three rows of fill row spacing or quilt pattern size, so one
// stitch-out compares nine settings side by side.
import { formatFixed } from '../../messages/i18n';
import type { Anchor, Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { FillPattern, QuiltParams } from '../../model/stitch-params';

type Triple = readonly [number, number, number];

export interface TestMatrixOptions {
  readonly mode: 'fill' | 'quilt';
  readonly fillPattern: FillPattern;
  readonly quiltPattern: QuiltParams['pattern'];
  readonly quiltStyle: QuiltParams['style'];
  readonly lengths: Triple;
  readonly spacings: Triple;
  readonly sizes: Triple;
}

export const MATRIX_DEFAULTS: TestMatrixOptions = {
  mode: 'fill',
  fillPattern: 'standard',
  quiltPattern: 'lines',
  quiltStyle: 'plain',
  lengths: [2, 3, 4],
  spacings: [0.2, 0.3, 0.4],
  sizes: [5, 10, 15],
};

/** Quilt stitches run no longer than this. */
export const QUILT_MAX_LENGTH_MM = 5;

const SQUARE_MM = 15;
const PITCH_MM = 17;

/** The options in another mode: quilt holds the stitch lengths to its own maximum. */
export function withMode(options: TestMatrixOptions, mode: TestMatrixOptions['mode']): TestMatrixOptions {
  const lengths = mode === 'quilt' ? (options.lengths.map((l) => Math.min(l, QUILT_MAX_LENGTH_MM)) as unknown as Triple) : options.lengths;
  return { ...options, mode, lengths };
}

function square(cx: number, cy: number): Path {
  const h = SQUARE_MM / 2;
  const corner = (x: number, y: number): Anchor => ({ p: { x, y }, hIn: null, hOut: null, smooth: false });
  return { subpaths: [{ closed: true, anchors: [corner(cx - h, cy - h), corner(cx + h, cy - h), corner(cx + h, cy + h), corner(cx - h, cy + h)] }] };
}

/**
 * The nine squares row by row from the top left, centred on the origin:
 * column c takes stitch length c, row r spacing or size r. `label` is the
 * pattern's shown name; `newId` gives each square its id.
 */
export function testMatrixObjects(options: TestMatrixOptions, colorId: string, label: string, newId: () => string): DesignObject[] {
  const objects: DesignObject[] = [];
  const rowValues = options.mode === 'fill' ? options.spacings : options.sizes;
  for (let r = 0; r < 3; r++) {
    for (let c = 0; c < 3; c++) {
      const length = options.lengths[c]!;
      const second = rowValues[r]!;
      const params: DesignObject['params'] =
        options.mode === 'fill'
          ? { mode: 'fill', pattern: options.fillPattern, angleDeg: 45, spacingMm: second, maxStitchLenMm: length, underlay: 'zigzag', pullCompMm: 0.2 }
          : { mode: 'quilt', pattern: options.quiltPattern, sizeMm: second, angleDeg: 0, stitchLenMm: length, style: options.quiltStyle, frame: true };
      objects.push({
        id: newId(),
        name: `${label} ${formatFixed(length, 1)} / ${formatFixed(second, 2)}`,
        path: square((c - 1) * PITCH_MM, (r - 1) * PITCH_MM),
        colorId,
        params,
        visible: true,
        locked: false,
      });
    }
  }
  return objects;
}
