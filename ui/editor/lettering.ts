// What the editor needs of lettering: the layouts that turn text,
// stitch-text and pattern generators into objects and the upkeep of those
// generators when their objects move. The font library and the layouts are
// lettering's; until they are there, `noLettering` stands in: nothing can
// be laid out (no font is loaded), and poses and path anchors stay as they are.
import type { Polyline } from '../model/path';
import type { DesignObject, Project } from '../model/project';

export type GeneratorRecord = Readonly<Record<string, unknown>> & { readonly kind?: unknown };

/** Per text or stitch-text generator touched by copied objects, what its copies need; by generator id. */
export type TextCopies = Readonly<Record<string, Readonly<Record<string, unknown>>>>;

export interface LetteringServices {
  /** The letter objects of a "text" generator, or null when the text cannot be laid out (no font). */
  textGeneratorObjects(
    id: string,
    spec: GeneratorRecord,
    current: readonly DesignObject[],
    path: Polyline | null,
    reflow: boolean,
  ): DesignObject[] | null;
  /** The glyph objects of a "stitch-text" generator; empty when nothing can be placed. */
  layoutStitchText(id: string, spec: GeneratorRecord, current: readonly DesignObject[], path: Polyline | null): DesignObject[];
  /** The motif copies of a "pattern" generator, or null when it cannot be laid out. */
  patternGeneratorObjects(id: string, spec: GeneratorRecord, current: readonly DesignObject[], path: Polyline | null): DesignObject[] | null;
  followStitchTextPose(previous: Project, next: Project): Project;
  keepTextPathAnchors(previous: Project, next: Project): { project: Project; reflow: readonly string[] };
  /** A "text" spec with `origin` and `rotationDeg` taken from where its objects now are. */
  copyTextPose(spec: GeneratorRecord, objects: readonly DesignObject[]): GeneratorRecord;
  /** The stitch font reduced to the glyphs the text needs. */
  prepareStitchFont(font: GeneratorRecord, text: string): GeneratorRecord;
  textCopies(project: Project, objects: readonly DesignObject[]): TextCopies;
  /**
   * Copies of text letters given texts of their own: a wholly copied text
   * becomes a new generator carried by the copies' offset, a partly copied
   * one single letters or plain objects.
   */
  relinkTextCopies(
    project: Project,
    copied: readonly DesignObject[],
    copies: readonly DesignObject[],
    texts: TextCopies,
    colors: ReadonlyMap<string, string> | null,
    offset: { readonly x: number; readonly y: number },
  ): Project;
}

// Without layouts a copied letter is a plain object: sharing the original's
// generator, it would be laid out away with the original's next change.
function plainLetters(project: Project, _copied: readonly DesignObject[], copies: readonly DesignObject[]): Project {
  const ids = new Set(copies.filter((c) => c.genId && project.generators?.[c.genId]?.kind === 'text').map((c) => c.id));
  if (ids.size === 0) return project;
  const objects = project.objects.map((o) => {
    if (!ids.has(o.id)) return o;
    const { genId: _genId, ...plain } = o;
    return plain;
  });
  return { ...project, objects };
}

export const noLettering: LetteringServices = {
  textGeneratorObjects: () => null,
  layoutStitchText: () => [],
  patternGeneratorObjects: () => null,
  followStitchTextPose: (_previous, next) => next,
  keepTextPathAnchors: (_previous, next) => ({ project: next, reflow: [] }),
  copyTextPose: (spec) => spec,
  prepareStitchFont: (font) => font,
  textCopies: () => ({}),
  relinkTextCopies: plainLetters,
};
