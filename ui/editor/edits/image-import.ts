// Objects and colours from a traced picture, in one commit.
import type { PaletteEntry } from '../../model/palette';
import type { Anchor, Path, Point } from '../../model/path';
import type { BackgroundImage, DesignObject, Project } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import type { EditorChange } from '../store/editor-state';
import { type Edit, commit } from './edit';

export interface TracedRegion {
  readonly colorHex: string;
  readonly areaMm2: number;
  readonly path: Path;
}

export interface TracedLine {
  readonly colorHex: string;
  readonly path: Path;
}

export interface TraceResult {
  readonly paletteHex: readonly string[];
  readonly regions: readonly TracedRegion[];
  readonly lines?: readonly TracedLine[];
}

export interface ImportPlacement {
  readonly xMm: number;
  readonly yMm: number;
  readonly viewQuarters: number;
}

export type RegionShaper = (path: Path, areaMm2: number) => { readonly path: Path; readonly params: StitchParams } | null | undefined;

export interface ImageImportOptions {
  /** Absent keeps the background picture, null removes it, a record replaces it. */
  readonly image?: BackgroundImage | null;
  readonly regionShaper?: RegionShaper;
  readonly lineRoute?: string;
  readonly redworkGapMm?: number;
  readonly lineName?: string;
}

const normalHex = (hex: string) => hex.trim().toLowerCase();

/** The next number after the highest "<prefix> <n>" among the names. */
function nextNumber(names: Iterable<string>, prefix: string): () => number {
  const pattern = new RegExp(`^${prefix.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')} (\\d+)$`);
  let highest = 0;
  for (const name of names) {
    const found = pattern.exec(name);
    if (found) highest = Math.max(highest, Number(found[1]));
  }
  return () => ++highest;
}

// The picture's millimetres moved onto the hoop and turned with the view.
function placer({ xMm, yMm, viewQuarters }: ImportPlacement): (path: Path) => Path {
  const q = ((Math.round(viewQuarters) % 4) + 4) % 4;
  const turn = (x: number, y: number): Point =>
    q === 1 ? { x: -y, y: x } : q === 2 ? { x: -x, y: -y } : q === 3 ? { x: y, y: -x } : { x, y };
  const place = (p: Point | null) => (p ? turn(p.x + xMm, p.y + yMm) : null);
  const anchor = (a: Anchor): Anchor => ({ ...a, p: place(a.p)!, hIn: place(a.hIn), hOut: place(a.hOut) });
  return (path) => ({ subpaths: path.subpaths.map((s) => ({ ...s, anchors: s.anchors.map(anchor) })) });
}

function colourIds(e: Edit, result: TraceResult): { palette: PaletteEntry[]; idOf: Map<string, string> } {
  const palette = [...e.state.project.palette];
  const idOf = new Map<string, string>();
  for (const entry of palette) {
    if (!entry.thread && !idOf.has(normalHex(entry.hex))) idOf.set(normalHex(entry.hex), entry.id);
  }
  const colourNumber = nextNumber(palette.map((p) => p.name), 'Color');
  const wanted = [...result.paletteHex, ...result.regions.map((r) => r.colorHex), ...(result.lines ?? []).map((l) => l.colorHex)];
  for (const hex of wanted.map(normalHex)) {
    if (idOf.has(hex)) continue;
    const entry: PaletteEntry = { id: e.env.newId(), name: `Color ${colourNumber()}`, hex };
    palette.push(entry);
    idOf.set(hex, entry.id);
  }
  return { palette, idOf };
}

function lineObjects(result: TraceResult, options: ImageImportOptions): { colorHex: string; path: Path }[] {
  const lines = result.lines ?? [];
  if (options.lineRoute !== 'redwork') return lines.map((l) => ({ colorHex: l.colorHex, path: l.path }));
  const byColour = new Map<string, Path['subpaths'][number][]>();
  for (const line of lines) {
    const hex = normalHex(line.colorHex);
    byColour.set(hex, [...(byColour.get(hex) ?? []), ...line.path.subpaths]);
  }
  return [...byColour].map(([colorHex, subpaths]) => ({ colorHex, path: { subpaths } }));
}

function lineParams(e: Edit, options: ImageImportOptions): StitchParams {
  const route = options.lineRoute ?? 'contour';
  const base = { ...e.env.settings.runningDefaults(), route } as Record<string, unknown>;
  if (route !== 'redwork') return base as unknown as StitchParams;
  const gap = Math.min(1, Math.max(0, options.redworkGapMm ?? 0));
  return { ...base, style: 'plain', bean: false, basting: false, redworkGapMm: gap } as unknown as StitchParams;
}

export function applyImageImport(e: Edit, result: TraceResult, placement: ImportPlacement, options: ImageImportOptions = {}): EditorChange {
  const project = e.state.project;
  const { palette, idOf } = colourIds(e, result);
  const place = placer(placement);
  const groupId = e.env.newId();
  const names = project.objects.map((o) => o.name);
  const areaNumber = nextNumber(names, 'Area');
  const added: DesignObject[] = [];
  const object = (name: string, path: Path, colorHex: string, params: StitchParams): DesignObject => ({
    id: e.env.newId(),
    name,
    path: place(path),
    colorId: idOf.get(normalHex(colorHex))!,
    params,
    visible: true,
    locked: false,
    groupId,
  });
  for (const region of result.regions) {
    const shaped = options.regionShaper?.(region.path, region.areaMm2);
    added.push(object(`Area ${areaNumber()}`, shaped?.path ?? region.path, region.colorHex, shaped?.params ?? e.env.settings.fillDefaults()));
  }
  const lineName = options.lineName ?? (options.lineRoute === 'redwork' ? 'Redwork' : 'Line');
  const lineNumber = nextNumber(names, lineName);
  const params = lineParams(e, options);
  for (const line of lineObjects(result, options)) added.push(object(`${lineName} ${lineNumber()}`, line.path, line.colorHex, params));

  const imageChanges = options.image !== undefined;
  if (added.length === 0 && palette.length === project.palette.length && !imageChanges) return null;
  const next: Project = {
    ...project,
    palette: palette.length === project.palette.length ? project.palette : palette,
    objects: added.length ? [...project.objects, ...added] : project.objects,
    ...(imageChanges ? { image: options.image && structuredClone(options.image) } : {}),
  };
  // Committing with a selection also ends the background picture's selection.
  return commit(e, next, added.map((o) => o.id));
}
