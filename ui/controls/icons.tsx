// The line icons: drawn in a 16 × 16 box with the text colour, so they follow
// the theme and the state of the button that holds them.
import type { ReactNode } from 'react';

const circle = (cx: number, cy: number, r: number) => <circle cx={cx} cy={cy} r={r} />;
const path = (d: string) => <path d={d} />;
const rect = (x: number, y: number, w: number, h: number, rx = 1.5) => <rect x={x} y={y} width={w} height={h} rx={rx} />;
const filled = (d: string) => <path d={d} fill="currentColor" stroke="none" />;
const paths = (...ds: string[]) => (
  <>
    {ds.map((d) => (
      <path key={d} d={d} />
    ))}
  </>
);

const SHAPES = {
  // Tools
  select: path('M4 2.5v10l2.8-2.6 1.9 4.1 1.8-.8-1.9-4h3.9z'),
  node: <>{path('M3 12.5C5 5 10 11 13 3.5')}{rect(1.5, 11, 3, 3, 0.5)}{rect(11.5, 2, 3, 3, 0.5)}{circle(7.6, 8.4, 1.3)}</>,
  pen: paths('M3 13l1.2-4L11 2.2l2.8 2.8L7 11.8z', 'M9.5 3.7l2.8 2.8', 'M3 13l3-1'),
  freehand: path('M2 11c2-4 3.5-6 5-4.5s0 4.5 2 4.5 3-5 5-7'),
  line: <>{path('M3.5 12.5l9-9')}{circle(3, 13, 1.4)}{circle(13, 3, 1.4)}</>,
  shape: <>{rect(2, 7, 7, 7)}{circle(10.5, 5.5, 3.5)}</>,
  pan: paths('M5 8V4a1 1 0 012 0v3.5', 'M7 7V3a1 1 0 012 0v4.5', 'M9 7.5V4a1 1 0 012 0v5', 'M11 9V6.5a1 1 0 012 0V10c0 3-2 4.5-4.5 4.5S4.8 13.6 3.6 11.8L2.4 9.8a1 1 0 011.6-1.2L5 9.8V8'),
  text: paths('M3 4V2.5h10V4', 'M8 2.5v11', 'M6 13.5h4'),
  knife: paths('M2.5 13.5L12 4a1.8 1.8 0 012.5 2.5L5.5 13.5z', 'M2.5 13.5l3-3'),
  measure: <>{rect(1.5, 5, 13, 6, 1)}{paths('M4 5v2.5', 'M6.5 5v3.5', 'M9 5v2.5', 'M11.5 5v3.5')}</>,
  appliqueContour: <>{path('M3 4.5h7.5a3 3 0 013 3v4H5.5a2.5 2.5 0 01-2.5-2.5z')}<path d="M1.5 3h9.5a4 4 0 014 4v6H5a3.5 3.5 0 01-3.5-3.5z" strokeDasharray="1.6 1.6" /></>,
  mirrorH: paths('M8 1.5v13', 'M6 4L2 12h4z', 'M10 4l4 8h-4z'),
  mirrorV: paths('M1.5 8h13', 'M4 6l8-4v4z', 'M4 10l8 4v-4z'),
  // Path operations
  boolDifference: <>{filled('M2 2h8v3H5v5H2z')}{rect(2, 2, 8, 8, 0.5)}{rect(6, 6, 8, 8, 0.5)}</>,
  boolUnion: <>{filled('M2 2h8v4h4v8H6v-4H2z')}{path('M2 2h8v4h4v8H6v-4H2z')}</>,
  boolIntersect: <>{rect(2, 2, 8, 8, 0.5)}{rect(6, 6, 8, 8, 0.5)}{filled('M6 6h4v4H6z')}</>,
  boolExclude: <>{filled('M2 2h8v4H6v4H2z')}{filled('M10 6h4v8H6v-4h4z')}{rect(2, 2, 8, 8, 0.5)}{rect(6, 6, 8, 8, 0.5)}</>,
  boolKnockOut: <>{rect(2, 2, 12, 12, 0.5)}{circle(8, 8, 3)}{path('M6 6l4 4')}</>,
  // Edit
  undo: paths('M5.5 3L2.5 6l3 3', 'M2.5 6H10a3.5 3.5 0 010 7H6'),
  redo: paths('M10.5 3l3 3-3 3', 'M13.5 6H6a3.5 3.5 0 000 7h4'),
  cancel: paths('M4 4l8 8', 'M12 4l-8 8'),
  delete: paths('M2.5 4h11', 'M6 4V2.5h4V4', 'M4 4l.7 9.5h6.6L12 4', 'M6.8 6.5v4.5', 'M9.2 6.5v4.5'),
  more: <>{circle(3.5, 8, 0.6)}{circle(8, 8, 0.6)}{circle(12.5, 8, 0.6)}</>,
  moveUp: paths('M8 13V3', 'M4 7l4-4 4 4'),
  moveDown: paths('M8 3v10', 'M4 9l4 4 4-4'),
  collapse: path('M4 10l4-4 4 4'),
  expand: path('M4 6l4 4 4-4'),
  // State toggles
  eye: <>{path('M1.5 8S4 3.5 8 3.5 14.5 8 14.5 8 12 12.5 8 12.5 1.5 8 1.5 8z')}{circle(8, 8, 2)}</>,
  eyeOff: paths('M1.5 8S4 3.5 8 3.5c1.4 0 2.6.5 3.6 1.2', 'M14.5 8S12 12.5 8 12.5c-1.4 0-2.6-.5-3.6-1.2', 'M2.5 13.5l11-11'),
  chainLinked: paths('M6.5 9.5l3-3', 'M7 4.5l1-1a2.8 2.8 0 014 4l-1 1', 'M9 11.5l-1 1a2.8 2.8 0 01-4-4l1-1'),
  chainBroken: paths('M7 4.5l1-1a2.8 2.8 0 014 4l-1 1', 'M9 11.5l-1 1a2.8 2.8 0 01-4-4l1-1', 'M2 2l2 2', 'M14 14l-2-2'),
  lockClosed: <>{rect(3, 7, 10, 7)}{path('M5 7V5a3 3 0 016 0v2')}</>,
  lockOpen: <>{rect(3, 7, 10, 7)}{path('M5 7V5a3 3 0 015.8-1')}</>,
  darkBgOn: <>{rect(1.5, 2.5, 13, 11)}{filled('M10.5 5a3 3 0 100 6 3.5 3.5 0 010-6z')}</>,
  darkBgOff: <>{rect(1.5, 2.5, 13, 11)}{circle(8, 8, 2)}{paths('M8 4v1', 'M8 11v1', 'M4 8h1', 'M11 8h1')}</>,
  pause: paths('M5.5 3v10', 'M10.5 3v10'),
  resume: path('M4.5 2.5v11l9-5.5z'),
  // Objects
  group: <>{rect(1.5, 1.5, 13, 13, 1)}{rect(4, 4, 4, 4, 0.5)}{rect(8, 8, 4, 4, 0.5)}</>,
  ungroup: <>{rect(1.5, 1.5, 6, 6, 0.5)}{rect(8.5, 8.5, 6, 6, 0.5)}</>,
  locate: <>{circle(8, 8, 4.5)}{circle(8, 8, 1)}{paths('M8 1v2.5', 'M8 12.5V15', 'M1 8h2.5', 'M12.5 8H15')}</>,
  basting: <><rect x={1.5} y={1.5} width={13} height={13} rx={1} strokeDasharray="2 1.6" />{rect(5, 5, 6, 6, 0.5)}</>,
  optimiseOrder: <>{circle(3, 3, 1.5)}{circle(13, 13, 1.5)}{path('M4.5 3H10a2.5 2.5 0 010 5H6a2.5 2.5 0 000 5h5.5')}</>,
  sortByColour: <>{rect(2, 2, 4, 3, 0.5)}{rect(2, 6.5, 4, 3, 0.5)}{rect(2, 11, 4, 3, 0.5)}{paths('M11 2.5v11', 'M8.5 11l2.5 2.5 2.5-2.5')}</>,
  machineStop: <>{path('M5 1.5h6L14.5 5v6L11 14.5H5L1.5 11V5z')}{rect(6, 6, 4, 4, 0.5)}</>,
  alignLeft: <>{path('M2 1.5v13')}{rect(4, 3.5, 9, 3, 0.5)}{rect(4, 9.5, 6, 3, 0.5)}</>,
  alignCenterH: <>{path('M8 1.5v13')}{rect(3, 3.5, 10, 3, 0.5)}{rect(4.5, 9.5, 7, 3, 0.5)}</>,
  alignRight: <>{path('M14 1.5v13')}{rect(3, 3.5, 9, 3, 0.5)}{rect(6, 9.5, 6, 3, 0.5)}</>,
  alignTop: <>{path('M1.5 2h13')}{rect(3.5, 4, 3, 9, 0.5)}{rect(9.5, 4, 3, 6, 0.5)}</>,
  alignMiddle: <>{path('M1.5 8h13')}{rect(3.5, 3, 3, 10, 0.5)}{rect(9.5, 4.5, 3, 7, 0.5)}</>,
  alignBottom: <>{path('M1.5 14h13')}{rect(3.5, 3, 3, 9, 0.5)}{rect(9.5, 6, 3, 6, 0.5)}</>,
  distributeH: <>{paths('M1.5 2v12', 'M14.5 2v12')}{rect(6.5, 4, 3, 8, 0.5)}</>,
  distributeV: <>{paths('M2 1.5h12', 'M2 14.5h12')}{rect(4, 6.5, 8, 3, 0.5)}</>,
  spread: <>{rect(6.5, 6.5, 3, 3, 0.5)}{paths('M5 5L1.5 1.5', 'M1.5 4.5v-3h3', 'M11 11l3.5 3.5', 'M14.5 11.5v3h-3', 'M11 5l3.5-3.5', 'M11.5 1.5h3v3', 'M5 11l-3.5 3.5', 'M1.5 11.5v3h3')}</>,
  // Panels
  properties: paths('M2 4h7', 'M12 4h2', 'M2 8h2', 'M7 8h7', 'M2 12h8', 'M13 12h1', 'M10.5 2.5v3', 'M5.5 6.5v3', 'M11.5 10.5v3'),
  objects: <>{rect(2, 2.5, 12, 3, 0.8)}{rect(2, 6.5, 12, 3, 0.8)}{rect(2, 10.5, 12, 3, 0.8)}</>,
  design: <>{rect(1.5, 1.5, 13, 13, 4)}{rect(4, 4, 8, 8, 2)}</>,
  rehoop: <>{rect(1.5, 3, 8, 10, 2)}{rect(6.5, 3, 8, 10, 2)}</>,
  preview: <>{circle(8, 8, 6.5)}{path('M6.5 5.5v5l4-2.5z')}</>,
  film: <>{rect(1.5, 2.5, 13, 11, 1)}{paths('M4.5 2.5v11', 'M11.5 2.5v11', 'M1.5 6h3', 'M1.5 10h3', 'M11.5 6h3', 'M11.5 10h3')}</>,
  fontLibrary: paths('M2.5 13.5L6.5 2.5h1l4 11', 'M4 9.5h6', 'M11.5 13.5h3'),
  check: path('M2.5 8.5l3.5 3.5 7.5-8'),
  detach: <>{rect(1.5, 5.5, 9, 9, 1)}{path('M5.5 5.5v-4h9v9h-4')}</>,
  dock: <>{rect(1.5, 1.5, 13, 13, 1)}{paths('M8 3.5v6', 'M5 7l3 3 3-3', 'M4.5 12h7')}</>,
  // Playback
  play: path('M4.5 2.5v11l9-5.5z'),
  restart: paths('M3 3v10', 'M13 3L6 8l7 5z'),
  toEnd: paths('M13 3v10', 'M3 3l7 5-7 5z'),
  // Threads
  newTemplate: <>{path('M3.5 1.5h6l3 3v10h-9z')}{paths('M9.5 1.5v3h3', 'M8 7.5v5', 'M5.5 10h5')}</>,
  addThread: <>{rect(4, 1.5, 6, 13, 1)}{paths('M4 4.5h6', 'M4 11.5h6', 'M12.5 6v4', 'M10.5 8h4')}</>,
  addColour: <>{circle(6.5, 8, 5)}{paths('M12.5 2v4', 'M10.5 4h4')}</>,
  replace: paths('M2.5 5.5h9', 'M9 3l2.5 2.5L9 8', 'M13.5 10.5h-9', 'M7 8l-2.5 2.5L7 13'),
  // Stitch modes
  modeIth: <>{rect(1.5, 1.5, 13, 13, 3)}{path('M4.5 11.5v-7h7v7')}</>,
  modeQuilt: <>{rect(1.5, 1.5, 13, 13, 1)}{paths('M1.5 8h13', 'M8 1.5v13', 'M1.5 1.5l13 13')}</>,
  modeFill: <>{rect(1.5, 1.5, 13, 13, 1)}{paths('M1.5 5h13', 'M1.5 8.5h13', 'M1.5 12h13')}</>,
  modeSatin: paths('M2 12l2-8 2 8 2-8 2 8 2-8 2 8'),
  modeRunning: <path d="M1.5 12C5 12 4 4 8 4s3 8 6.5 8" strokeDasharray="2 1.5" />,
  modeApplique: <>{path('M3 3h10v10H3z')}<path d="M1.5 1.5h13v13h-13z" strokeDasharray="1.6 1.6" /></>,
  modeManual: <>{circle(3, 12, 1)}{circle(7, 5, 1)}{circle(12, 10, 1)}{path('M3.7 11.2L6.3 5.8M7.8 5.6l3.5 3.8')}</>,
  modeNone: <>{circle(8, 8, 6)}{path('M3.8 12.2l8.4-8.4')}</>,
} satisfies Record<string, ReactNode>;

export type IconName = keyof typeof SHAPES;
export const iconNames = Object.keys(SHAPES) as IconName[];

/** An icon for a button; buttons give it their own accessible name. */
export function Icon({ name, className }: { name: IconName; className?: string }) {
  return (
    <svg
      className={className ? `icon ${className}` : 'icon'}
      width={16}
      height={16}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {SHAPES[name]}
    </svg>
  );
}
