// What the transform frame of the stitch-file canvas draws and commits: the
// outline of each selected block, and the frame's drag read back as the move,
// turn or scale the store carries out (so a scaled block is resampled by core
// exactly as the resize dialog has it, never stretched).
import type { Core } from '../../engine/core';
import type { StitchBlock } from '../../engine/operations/files';
import type { Affine, Point } from '../../controls/transform-gesture';
import type { BlockTransform } from '../../stitch-files/block-transforms';
import { blockOutline } from '../../machine-export/stitch-view';

/** Points kept of one plain block's outline: a large fill's every stitch would slow each frame of a drag. */
export const OUTLINE_POINTS_PER_BLOCK = 2500;
/** A live block's object path is drawn flattened to within this. */
export const OUTLINE_TOLERANCE_MM = 0.3;

/** The blocks the frame carries: selected and shown, with stitches or a design object. */
export function framedBlocks(blocks: readonly StitchBlock[], selected: readonly string[]): StitchBlock[] {
  const chosen = new Set(selected);
  return blocks.filter((b) => chosen.has(b.id) && !b.hidden && (b.source !== undefined || b.stitches.length > 0));
}

// Each run of consecutive stitches, every k-th point and its last.
function stitchRuns(stitches: StitchBlock['stitches']): Point[][] {
  const count = stitches.reduce((n, s) => n + (s.cmd === 'stitch' ? 1 : 0), 0);
  const k = Math.max(1, Math.ceil(count / OUTLINE_POINTS_PER_BLOCK));
  const runs: Point[][] = [];
  let run: Point[] = [];
  let inRun = 0;
  const close = () => {
    if (run.length > 1) runs.push(run);
    run = [];
    inRun = 0;
  };
  stitches.forEach((s, i) => {
    if (s.cmd !== 'stitch') return close();
    const last = i + 1 === stitches.length || stitches[i + 1]!.cmd !== 'stitch';
    if (inRun % k === 0 || last) run.push({ x: s.x, y: s.y });
    inRun += 1;
  });
  close();
  return runs;
}

/** A block's outline for the frame: its object's path, else its stitch runs, else the box of its commands. */
export function blockOutlines(core: Pick<Core, 'flattenPath'>, block: StitchBlock): Point[][] {
  if (block.source) {
    const lines = core.flattenPath(block.source.object.path, OUTLINE_TOLERANCE_MM).map((l) => (l.closed && l.points.length > 0 ? [...l.points, l.points[0]!] : [...l.points]));
    if (lines.some((l) => l.length > 1)) return lines;
  }
  const runs = stitchRuns(block.stitches);
  if (runs.length > 0) return runs;
  const box = blockOutline(block);
  return box.length > 0 ? [box] : [];
}

const NEAR = 1e-12;

/**
 * The frame's drag as a transform of blocks. The frame makes only moves,
 * turns about a point and axis scales about a point, so the affine is read
 * back as the one of those it is.
 */
export function blockTransformOf(m: Affine): BlockTransform {
  const [a, b, c, d, e, f] = m;
  // A half turn snapped to 180° leaves b and c at rounding noise; the frame never scales below 0.05.
  if (Math.abs(b) > NEAR || Math.abs(c) > NEAR || a < 0 || d < 0) {
    const ang = Math.atan2(b, a);
    // The turn's centre is its fixed point: (I − R)·centre = (e, f).
    const u = 1 - a;
    const det = u * u + b * b;
    return { kind: 'rotate', ang, center: { x: (u * e - b * f) / det, y: (b * e + u * f) / det } };
  }
  if (a === 1 && d === 1) return { kind: 'move', dx: e, dy: f };
  // Along an axis that keeps its size any centre does; 0 is as good as another.
  const centre = (factor: number, shift: number) => (factor === 1 ? 0 : shift / (1 - factor));
  return { kind: 'scale', fx: a, fy: d, center: { x: centre(a, e), y: centre(d, f) } };
}
