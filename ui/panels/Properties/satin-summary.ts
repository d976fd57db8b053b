// What the satin section says about the selection as a whole, from the
// style and widths core measured for each object.
import type { SatinMeasure } from '../../engine/operations/satin';
import type { DesignObject, Project } from '../../model/project';
import type { SatinParams, WidthProfilePoint } from '../../model/stitch-params';

export interface SatinSummary {
  /** The smallest width over the objects, and over all but the first. */
  readonly minWidthMm: number;
  readonly minOtherWidthMm: number;
  readonly anyContour: boolean;
  /** All are rails, each of more than one closed subpath. */
  readonly allRingBands: boolean;
  /** None is stitched along its contour. */
  readonly allCovering: boolean;
  /** The widest measured width; 0 when nothing was measured. */
  readonly maxWidthMm: number;
  /** Some object goes along its contour though it has two or more subpaths. */
  readonly ambiguous: boolean;
}

/** A copy in a joined symmetry: its params are derived from its source's. */
export function isJoinedCopy(project: Project, object: DesignObject): boolean {
  const ref = object.symmetry;
  if (!ref?.variants) return false;
  const link = project.symmetryLinks?.[ref.linkId] as { joined?: unknown } | undefined;
  return link?.joined !== undefined && link.joined !== null;
}

/** The satin params the section shows for an object: a joined copy shows its source's. */
export function shownSatinParams(project: Project, object: DesignObject): SatinParams {
  if (isJoinedCopy(project, object)) {
    const source = project.objects.find((o) => o.id === object.symmetry!.sourceId);
    if (source?.params.mode === 'satin') return source.params as SatinParams;
  }
  return object.params as SatinParams;
}

/** The profile an object's own width follows: the branch profiles of a joined centre line, else its profile. */
export function shownProfiles(params: SatinParams): readonly (readonly WidthProfilePoint[])[] {
  if (params.pathRole === 'centerline' && params.subpathWidthProfiles && params.subpathWidthProfiles.length > 0) {
    return params.subpathWidthProfiles;
  }
  return params.widthProfile ? [params.widthProfile] : [];
}

function objectMinWidth(object: DesignObject, measure: SatinMeasure): number {
  const params = object.params as SatinParams;
  const profiles = shownProfiles(params);
  if (params.foam !== true && profiles.length > 0) return Math.min(...profiles.flat().map((p) => p.widthMm));
  if (params.foam === true || measure.resolved === 'contour' || measure.minWidthMm === null) return params.widthMm;
  return measure.minWidthMm;
}

export function satinSummary(objects: readonly DesignObject[], measures: readonly SatinMeasure[]): SatinSummary {
  const mins = objects.map((o, i) => objectMinWidth(o, measures[i]!));
  const closedCount = (o: DesignObject) => o.path.subpaths.filter((s) => s.closed).length;
  return {
    minWidthMm: Math.min(...mins),
    minOtherWidthMm: Math.min(...mins.slice(1)),
    anyContour: measures.some((m) => m.resolved === 'contour'),
    allRingBands: measures.every((m, i) => m.resolved === 'rails' && closedCount(objects[i]!) > 1),
    allCovering: measures.every((m) => m.resolved !== 'contour'),
    maxWidthMm: Math.max(0, ...measures.map((m) => m.maxWidthMm ?? 0)),
    ambiguous: measures.some((m, i) => m.resolved === 'contour' && objects[i]!.path.subpaths.length >= 2),
  };
}
