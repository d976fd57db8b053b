// The basting frame: a running outline around the design, stitched first,
// that holds the fabric layers together.
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import type { EditorChange } from '../store/editor-state';
import { type Edit, boundsOf, commit, without } from './edit';

// How far the frame runs outside the design on every side.
const FRAME_MARGIN_MM = 8;

const framed = (o: DesignObject) => o.visible && o.params.mode !== 'none' && !o.registration && !o.bastingFrame;

function rectangle(minX: number, minY: number, maxX: number, maxY: number): Path {
  const corners = [
    { x: minX, y: minY },
    { x: maxX, y: minY },
    { x: maxX, y: maxY },
    { x: minX, y: maxY },
  ];
  return { subpaths: [{ closed: true, anchors: corners.map((p) => ({ p, hIn: null, hOut: null, smooth: false })) }] };
}

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

export function placeBastingFrame(e: Edit, name: string): EditorChange {
  const project = e.state.project;
  const design = project.objects.filter(framed);
  const box = boundsOf(e, design);
  if (!box) return null;
  const path = rectangle(box.minX - FRAME_MARGIN_MM, box.minY - FRAME_MARGIN_MM, box.maxX + FRAME_MARGIN_MM, box.maxY + FRAME_MARGIN_MM);
  const existing = project.objects.find((o) => o.bastingFrame);
  const old = existing?.params as (StitchParams & { stitchLenMm?: number; dynamicStrength?: number }) | undefined;
  const defaults = e.env.settings.runningDefaults() as StitchParams & { stitchLenMm?: number };
  const params = {
    ...defaults,
    mode: 'running',
    stitchLenMm: old?.mode === 'running' && old.stitchLenMm !== undefined ? old.stitchLenMm : defaults.stitchLenMm,
    basting: true,
    ...(old?.dynamicStrength !== undefined ? { dynamicStrength: old.dynamicStrength } : {}),
  } as unknown as StitchParams;
  if (
    existing &&
    project.objects[0] === existing &&
    !existing.groupId &&
    !existing.genId &&
    same(existing.path, path) &&
    same(existing.params, params)
  ) {
    return null;
  }
  const frame: DesignObject = existing
    ? { ...without(existing, 'groupId', 'genId'), path, params }
    : { id: e.env.newId(), name, path, colorId: design[0]!.colorId, params, visible: true, locked: false, bastingFrame: true };
  const objects = [frame, ...project.objects.filter((o) => o !== existing)];
  return commit(e, { ...project, objects }, [frame.id]);
}
