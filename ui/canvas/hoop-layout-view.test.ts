import { describe, expect, it } from 'vitest';
import type { Hoop } from '../model/project';
import { cellMountSide } from './HoopLayoutView';

const hoops: Hoop[] = [
  { name: 'small', widthMm: 100, heightMm: 100, mountSide: 'right' },
  { name: 'large', widthMm: 130, heightMm: 180, mountSide: 'both' },
];
const design: Hoop = { name: 'design', widthMm: 200, heightMm: 300, mountSide: 'inner' };
const cell = (w: number, h: number) => ({ x: 0, y: 0, w, h, col: 0, row: 0 });

describe('the mount side of a multi-hoop cell', () => {
  it.each([
    [cell(100.4, 99.6), 'right'],
    [cell(130, 180), 'both'],
    [cell(100.6, 100), 'inner'],
    [cell(180, 130), 'inner'],
  ])('%o clamps %s', (c, side) => {
    expect(cellMountSide(c, hoops, design)).toBe(side);
  });
});
