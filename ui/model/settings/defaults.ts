// The settings record of the whole program and its defaults: the hoop
// inventory, the default palette of new designs, the stitch defaults of every
// mode, the machine values and a few interface switches.

export type MountSide = 'left' | 'right' | 'both' | 'inner' | 'none';

export interface Hoop {
  name: string;
  widthMm: number;
  heightMm: number;
  mountSide?: MountSide;
}

export interface PaletteEntry {
  id: string;
  hex: string;
  name: string;
  locked?: boolean;
  thread?: Record<string, unknown>;
  catalogRef?: Record<string, unknown>;
  [extra: string]: unknown;
}

/** Stitch defaults of one mode; their fields belong to the stitch parameter records. */
export type ModeDefaults = { mode?: string } & Record<string, unknown>;

export interface IthDefaults {
  stitchLenMm: number;
  passes: 1 | 2;
  frontSeamOffsetMm: number;
  allowanceMm: number;
}

export interface BadAngle {
  enabled: boolean;
  fromDeg: number;
  toDeg: number;
}

export interface AppSettings {
  hoops: Hoop[];
  defaultHoop: Hoop;
  defaultPalette: PaletteEntry[];
  fill: ModeDefaults;
  satin: ModeDefaults;
  ith: IthDefaults;
  quilt: ModeDefaults;
  running: ModeDefaults;
  applique: ModeDefaults;
  trimThresholdMm: number;
  tieStitchMm: number;
  maxSatinStitchMm: number;
  machineSpeedSpm: number;
  multiHoopOverlapMm: number;
  stitchOverlapMm: number;
  multiHoopEnabled: boolean;
  multiHoopKeepWhole: boolean;
  checkDesktopUpdates: boolean;
  hideStatusBar: boolean;
  holdContextMenu: boolean;
  showCalcPause: boolean;
  freehandSmoothing: number;
  runningDynamicStrength: number;
  badAngle: BadAngle;
}

export type SettingsKey = keyof AppSettings;

const hoop = (name: string, widthMm: number, heightMm: number, mountSide?: MountSide): Hoop =>
  mountSide ? { name, widthMm, heightMm, mountSide } : { name, widthMm, heightMm };

const DEFAULT_HOOPS: readonly Hoop[] = [
  hoop('bernette S (100 × 100 mm)', 100, 100),
  hoop('bernette M (120 × 180 mm)', 120, 180),
  hoop('bernette L (140 × 260 mm)', 140, 260),
  hoop('Bernina Medium (100 × 130 mm)', 100, 130),
  hoop('Bernina Large Oval (145 × 255 mm)', 145, 255),
  hoop('Bernina Jumbo (260 × 400 mm)', 260, 400),
  hoop('Mini (50 × 70 mm)', 50, 70),
  hoop('6" × 10" (160 × 260 mm)', 160, 260),
  hoop('8" × 8" (200 × 200 mm)', 200, 200),
  hoop('8" × 12" (200 × 300 mm)', 200, 300),
  hoop('12" × 8" (300 × 200 mm)', 300, 200),
  hoop('Viking/Pfaff (120 × 120 mm)', 120, 120),
  hoop('Husqvarna Viking Designer (240 × 150 mm)', 240, 150),
  hoop('Viking/Pfaff Splendid Square (260 × 200 mm)', 260, 200),
  hoop('Viking Majestic / Pfaff Grand Dream (350 × 360 mm)', 350, 360, 'both'),
  hoop('Singer Futura (110 × 110 mm)', 110, 110),
  hoop('Singer Futura Endless (170 × 100 mm)', 170, 100),
  hoop('Bernina Deco / Compucon (126 × 110 mm)', 126, 110),
];

const DEFAULT_PALETTE: readonly PaletteEntry[] = [
  ['th-black', '#1a1a1a', 'Schwarz'],
  ['th-white', '#f5f5f0', 'Weiß'],
  ['th-red', '#cb3939', 'Rot'],
  ['th-blue', '#2871c5', 'Blau'],
  ['th-green', '#3f8742', 'Grün'],
  ['th-yellow', '#f9af36', 'Gelb'],
  ['th-orange', '#f07814', 'Orange'],
  ['th-purple', '#762da2', 'Violett'],
  ['th-pink', '#b42764', 'Pink'],
  ['th-brown', '#6a4f47', 'Braun'],
  ['th-gray', '#808080', 'Grau'],
  ['th-skin', '#eac4a8', 'Beige'],
].map(([id, hex, name]) => ({ id: id!, hex: hex!, name: name!, locked: true }));

/** A fresh copy of the defaults, so no caller can change the table through a returned record. */
export function defaultSettings(): AppSettings {
  return {
    hoops: DEFAULT_HOOPS.map((h) => ({ ...h })),
    defaultHoop: { ...DEFAULT_HOOPS[0]! },
    defaultPalette: DEFAULT_PALETTE.map((entry) => ({ ...entry })),
    fill: { mode: 'fill', angleDeg: 45, spacingMm: 0.24, maxStitchLenMm: 4, underlay: 'zigzag', pullCompMm: 0.2, pattern: 'standard' },
    satin: { mode: 'satin', style: 'auto', widthMm: 2.5, spacingMm: 0.24, underlay: 'zigzag', cap: 'auto' },
    ith: { stitchLenMm: 2.5, passes: 2, frontSeamOffsetMm: 0.5, allowanceMm: 5 },
    quilt: { mode: 'quilt', pattern: 'lines', sizeMm: 10, angleDeg: 0, stitchLenMm: 2.5, style: 'plain', frame: true },
    running: { mode: 'running', stitchLenMm: 2.5, bean: false },
    applique: {
      mode: 'applique',
      placementStitchLenMm: 2.5,
      tackStitchLenMm: 2,
      coverStitch: 'satin',
      coverWidthMm: 3,
      coverSpacingMm: 0.24,
      coverRunStitchLenMm: 2.5,
      coverRunBean: false,
      fabricHex: '#d7a5c9',
      fabric: 'smooth',
    },
    trimThresholdMm: 8,
    tieStitchMm: 0.7,
    maxSatinStitchMm: 8,
    machineSpeedSpm: 600,
    multiHoopOverlapMm: 12,
    stitchOverlapMm: 4,
    multiHoopEnabled: true,
    multiHoopKeepWhole: true,
    checkDesktopUpdates: true,
    hideStatusBar: false,
    holdContextMenu: false,
    showCalcPause: false,
    freehandSmoothing: 1,
    runningDynamicStrength: 4,
    badAngle: { enabled: false, fromDeg: 55, toDeg: 75 },
  };
}

export const SETTINGS_KEYS = Object.keys(defaultSettings()) as SettingsKey[];

export const RESET_GROUPS = {
  general: ['checkDesktopUpdates', 'freehandSmoothing', 'showCalcPause', 'holdContextMenu'],
  hoops: ['hoops', 'defaultHoop'],
  colors: ['defaultPalette'],
  stitch: ['ith', 'quilt', 'fill', 'satin', 'running', 'applique', 'maxSatinStitchMm', 'runningDynamicStrength'],
  machine: ['trimThresholdMm', 'tieStitchMm', 'machineSpeedSpm', 'badAngle'],
  multihoop: ['multiHoopEnabled', 'multiHoopOverlapMm', 'multiHoopKeepWhole', 'stitchOverlapMm'],
} as const satisfies Record<string, readonly SettingsKey[]>;

export type ResetGroup = keyof typeof RESET_GROUPS;

export const INVENTORY_KEYS = ['hoops', 'defaultHoop', 'defaultPalette'] as const satisfies readonly SettingsKey[];
