// An appliqué patch cut along a contour around the selected objects.
import type { Path } from '../../model/path';
import type { PaletteEntry } from '../../model/palette';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import type { EditorEnv } from '../store/editor-env';
import { type ShapeResult, isSelected } from './shape-result';

export function patchFromContour(
  env: EditorEnv,
  objects: readonly DesignObject[],
  ids: readonly string[],
  contour: Path | null,
  colorOf: (id: string) => PaletteEntry | undefined,
): ShapeResult {
  const selected = objects.filter(isSelected(ids));
  const stitched = selected.filter((o) => o.params.mode !== 'none');
  const around = stitched.length > 0 ? stitched : selected;
  if (around.length === 0 || !contour || contour.subpaths.length === 0) return { status: 'empty' };
  const colorId = around[0]!.colorId;
  const hex = colorOf(colorId)?.hex;
  const patch: DesignObject = {
    id: env.newId(),
    name: 'Applique',
    path: contour,
    colorId,
    params: { ...env.settings.appliqueDefaults(), ...(hex ? { fabricHex: hex } : {}), isPatch: true } as StitchParams,
    visible: true,
    locked: false,
  };
  return { status: 'ok', edits: { add: [patch], addAtBottom: true, select: [patch.id] } };
}
