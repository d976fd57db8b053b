// The direction test design of the File menu: a filled ring whose fill
// turns through the four clock directions, with marks at the hours, so a
// stitch-out shows how the machine and fabric handle each direction.
import type { Core } from '../engine/core';
import { translate } from '../messages/i18n';
import type { Anchor, Path, Point } from '../model/path';
import type { DesignObject, Project } from '../model/project';

/** Handle length of a quarter circle drawn as one cubic, as a share of the radius. */
const CIRCLE_HANDLE = 0.5522847498;
const OUTER_MM = 24.8;
const INNER_MM = 14.8;
const ANGLE_LINE_FROM_MM = 13.8;
const ANGLE_LINE_TO_MM = 25.8;
const MARK_START_MM = 13.8;

/** The point at `radius` in the direction of the hour, 12 o'clock up, clockwise (y points down). */
function atHour(hour: number, radius: number): Point {
  const angle = ((hour % 12) * 30 * Math.PI) / 180;
  return { x: radius * Math.sin(angle), y: -radius * Math.cos(angle) };
}

function circle(radius: number): Path['subpaths'][number] {
  const anchors: Anchor[] = [0, 3, 6, 9].map((hour) => {
    const p = atHour(hour, radius);
    // The clockwise tangent at the hour, scaled to the handle length.
    const t = { x: (-p.y / radius) * CIRCLE_HANDLE * radius, y: (p.x / radius) * CIRCLE_HANDLE * radius };
    return { p, hIn: { x: p.x - t.x, y: p.y - t.y }, hOut: { x: p.x + t.x, y: p.y + t.y }, smooth: true };
  });
  return { closed: true, anchors };
}

function line(from: Point, to: Point): Path {
  const anchor = (p: Point): Anchor => ({ p, hIn: null, hOut: null, smooth: false });
  return { subpaths: [{ closed: false, anchors: [anchor(from), anchor(to)] }] };
}

/** The hours that carry a mark, with each mark's length: 12 o'clock stands out. */
const MARKS: readonly (readonly [number, number])[] = [
  [12, 4.5],
  [9, 2.5],
  [10, 2.5],
  [11, 2.5],
  [1, 2.5],
  [2, 2.5],
  [3, 2.5],
];

/** The design on a new project's palette and hoop; every object takes its first colour. */
export function directionTestProject(core: Pick<Core, 'defaultStitchParams'>, fresh: Project, newId: () => string): Project {
  const colorId = fresh.palette[0]?.id ?? '';
  const base = { colorId, visible: true, locked: false };
  const ring: DesignObject = {
    ...base,
    id: newId(),
    name: translate('testPattern.donutRingName'),
    path: { subpaths: [circle(OUTER_MM), circle(INNER_MM)] },
    params: {
      ...core.defaultStitchParams('fill'),
      mode: 'fill',
      pattern: 'standard',
      angleDeg: 45,
      spacingMm: 0.24,
      maxStitchLenMm: 4,
      underlay: 'zigzag',
      pullCompMm: 0.2,
      fillAngleLines: [12, 3, 6, 9].map((hour) => ({ start: atHour(hour, ANGLE_LINE_FROM_MM), end: atHour(hour, ANGLE_LINE_TO_MM) })),
    },
  } as DesignObject;
  const marks = MARKS.map(
    ([hour, length]) =>
      ({
        ...base,
        id: newId(),
        name: `${translate('testPattern.donutTickName')} ${hour}`,
        path: line(atHour(hour, MARK_START_MM), atHour(hour, MARK_START_MM - length)),
        params: { ...core.defaultStitchParams('running'), mode: 'running', stitchLenMm: 1.5, bean: true },
      }) as DesignObject,
  );
  return { ...fresh, designName: translate('testPattern.donutDesignName'), objects: [ring, ...marks] };
}
