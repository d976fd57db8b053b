// What the document roads need of the fill and satin modes: their default
// parameters, and the satin styles resolved once per path so that later
// satin work (the first drawing after a restore among it) reads them
// instead of resolving them again.
//
//   satinStyleCache.store(object.path, object.params.style, 'rails');
//   satinStyleCache.get(object.path, undefined);   // the entry of "auto"
import type { Core } from './core';
import type { Path } from '../model/path';
import type { StitchParams } from '../model/stitch-params';

/** What a satin style resolves to. */
export type ResolvedSatinStyle = 'rails' | 'centerline' | 'contour';

export function defaultSatinParams(core: Pick<Core, 'defaultStitchParams'>): StitchParams {
  return core.defaultStitchParams('satin');
}

export function defaultFillParams(core: Pick<Core, 'defaultStitchParams'>): StitchParams {
  return core.defaultStitchParams('fill');
}

// Paths are immutable records: an entry lives exactly as long as its path.
const resolved = new WeakMap<Path, Map<string, ResolvedSatinStyle>>();

const styleKey = (style: string | undefined) => style ?? 'auto';

export const satinStyleCache = {
  get(path: Path, style: string | undefined): ResolvedSatinStyle | undefined {
    return resolved.get(path)?.get(styleKey(style));
  },
  store(path: Path, style: string | undefined, resolvedStyle: ResolvedSatinStyle): void {
    let styles = resolved.get(path);
    if (!styles) resolved.set(path, (styles = new Map()));
    styles.set(styleKey(style), resolvedStyle);
  },
};
