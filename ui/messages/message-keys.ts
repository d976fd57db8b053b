/**
 * The English catalogue is the reference of the message keys: `MessageKey`
 * is the union of the keys of its namespace modules, so `translate` with a
 * key that English does not hold fails the type check. Every other
 * language's module of a namespace declares itself a `Translation` of the
 * English module, which holds it to exactly the English keys.
 *
 *   import type { messages as english } from '../en/compute';
 *   export const messages = { "compute.retry": "Spróbuj ponownie" } satisfies Translation<typeof english>;
 */
import { messages as appearance } from './en/appearance';
import { messages as applique } from './en/applique';
import { messages as appliquePreview } from './en/appliquePreview';
import { messages as common } from './en/common';
import { messages as compute } from './en/compute';
import { messages as documents } from './en/documents';
import { messages as editor } from './en/editor';
import { messages as exportMessages } from './en/export';
import { messages as exportLocation } from './en/exportLocation';
import { messages as film } from './en/film';
import { messages as fontFavorites } from './en/font-favorites';
import { messages as fontLicense } from './en/fontLicense';
import { messages as fontSafety } from './en/fontSafety';
import { messages as fonts } from './en/fonts';
import { messages as freehandPressure } from './en/freehandPressure';
import { messages as glyphs } from './en/glyphs';
import { messages as handoff } from './en/handoff';
import { messages as help } from './en/help';
import { messages as holdMenu } from './en/hold-menu';
import { messages as iconhelp } from './en/iconhelp';
import { messages as imageImport } from './en/image-import';
import { messages as iosDocuments } from './en/iosDocuments';
import { messages as ithSpatial } from './en/ith-spatial';
import { messages as ith } from './en/ith';
import { messages as jefNotice } from './en/jefNotice';
import { messages as joinedSymmetry } from './en/joined-symmetry';
import { messages as linear } from './en/linear';
import { messages as lines } from './en/lines';
import { messages as numberPad } from './en/number-pad';
import { messages as objectColorsStops } from './en/object-colors-stops';
import { messages as panels } from './en/panels';
import { messages as patch } from './en/patch';
import { messages as positionCompensation } from './en/position-compensation';
import { messages as preview } from './en/preview';
import { messages as propertiesLayout } from './en/properties-layout';
import { messages as quilt } from './en/quilt';
import { messages as radialPattern } from './en/radial-pattern';
import { messages as redwork } from './en/redwork';
import { messages as satinProfile } from './en/satinProfile';
import { messages as spread } from './en/spread';
import { messages as startup } from './en/startup';
import { messages as stitch } from './en/stitch';
import { messages as symmetry } from './en/symmetry';
import { messages as text } from './en/text';
import { messages as threads } from './en/threads';
import { messages as updates } from './en/updates';
import { messages as worksheet } from './en/worksheet';

/**
 * One entry per namespace, keyed by its module's file name, in the order the
 * lookup merges them; a module missing here gives no keys.
 */
export const englishNamespaces = {
  appearance,
  applique,
  appliquePreview,
  common,
  compute,
  documents,
  editor,
  export: exportMessages,
  exportLocation,
  film,
  "font-favorites": fontFavorites,
  fontLicense,
  fontSafety,
  fonts,
  freehandPressure,
  glyphs,
  handoff,
  help,
  "hold-menu": holdMenu,
  iconhelp,
  "image-import": imageImport,
  iosDocuments,
  "ith-spatial": ithSpatial,
  ith,
  jefNotice,
  "joined-symmetry": joinedSymmetry,
  linear,
  lines,
  "number-pad": numberPad,
  "object-colors-stops": objectColorsStops,
  panels,
  patch,
  "position-compensation": positionCompensation,
  preview,
  "properties-layout": propertiesLayout,
  quilt,
  "radial-pattern": radialPattern,
  redwork,
  satinProfile,
  spread,
  startup,
  stitch,
  symmetry,
  text,
  threads,
  updates,
  worksheet,
};

export type Namespace = keyof typeof englishNamespaces;

type English = typeof englishNamespaces;

export type MessageKey = { [Name in Namespace]: keyof English[Name] & string }[Namespace];

/** A language's module of one namespace: each key of the English module, with its text. */
export type Translation<EnglishModule extends Readonly<Record<string, string>>> = {
  readonly [Key in keyof EnglishModule]: string;
};
