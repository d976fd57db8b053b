// The design objects on the canvas, and the drafts a running gesture shows
// in their place. A tool hands its drafts to the canvas through the gesture
// store (`drafts`: paths by object id; `motions` and `markShift`: objects
// carried along a drag); the draft layer draws just those objects above the
// rest, and the object layer leaves their originals out. The object layer
// reads only the set of drafted ids, so a pointer move that changes a draft
// re-renders the draft layer alone, not every object of the design.
import { memo, useMemo } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../engine/core';
import type { DesignObject } from '../model/project';
import type { GestureState, GestureStore } from '../tools';
import { Emphasis, NONE_OUTLINE, ObjectView } from './ObjectView';

/** Which objects a layer draws: those outside the selection frame's group or those inside it. */
export enum FramedPart {
  /** Objects a frame drag leaves where they are. */
  Rest,
  /** Objects a frame drag moves, scales or turns as one group. */
  Framed,
}

interface LayerInput {
  readonly core: Core;
  readonly objects: readonly DesignObject[];
  readonly colours: ReadonlyMap<string, string>;
  readonly selected: ReadonlySet<string>;
  /** Pixels per millimetre. */
  readonly px: number;
  readonly stitchView: boolean;
  readonly gesture: GestureStore;
  /** A joined source whose link members its preview stands in for, left out meanwhile. */
  readonly hiddenSource?: string | null;
}

export interface ObjectLayerProps extends LayerInput {
  readonly framed: ReadonlySet<string>;
  readonly part: FramedPart;
}

// Ids never hold a NUL, so it can join them into one comparable text.
const SEPARATOR = '\u0000';

/** The ids of the objects a gesture shows elsewhere than their record says, as one text that changes only when the set does. */
export function draftedKey(state: Pick<GestureState, 'drafts' | 'motions' | 'markShift'>): string {
  const ids = new Set([...state.drafts.keys(), ...state.motions.keys(), ...(state.markShift?.ids ?? [])]);
  return [...ids].sort().join(SEPARATOR);
}

function useDraftedIds(gesture: GestureStore): ReadonlySet<string> {
  const key = useStore(gesture, draftedKey);
  return useMemo(() => new Set(key ? key.split(SEPARATOR) : []), [key]);
}

/** A registration mark is sewn in the thread already on the machine: the first stitched object's. */
function markHex(input: LayerInput): string | undefined {
  const first = input.objects.find((o) => o.visible && !o.registration && o.params.mode !== 'none');
  return first ? input.colours.get(first.colorId) : undefined;
}

function objectView(input: LayerInput, object: DesignObject) {
  const own = input.colours.get(object.colorId);
  return (
    <ObjectView
      key={object.id}
      core={input.core}
      object={object}
      hex={(object.registration ? (markHex(input) ?? own) : own) ?? NONE_OUTLINE}
      emphasis={input.selected.has(object.id) ? Emphasis.Selected : Emphasis.Plain}
      px={input.px}
      stitchView={input.stitchView}
    />
  );
}

export const ObjectLayer = memo(function ObjectLayer(props: ObjectLayerProps) {
  const drafted = useDraftedIds(props.gesture);
  const inFrame = props.part === FramedPart.Framed;
  return (
    <>
      {props.objects
        .filter((o) => o.visible && props.framed.has(o.id) === inFrame && !drafted.has(o.id) && !(props.hiddenSource && o.symmetry?.sourceId === props.hiddenSource))
        .map((o) => objectView(props, o))}
    </>
  );
});

/** The drafted objects, in the design's order so they overlap as they will once committed. */
export const DraftLayer = memo(function DraftLayer(props: LayerInput) {
  const drafts = useStore(props.gesture, (s) => s.drafts);
  const motions = useStore(props.gesture, (s) => s.motions);
  const markShift = useStore(props.gesture, (s) => s.markShift);
  if (drafts.size === 0 && motions.size === 0 && !markShift) return null;
  const shifted = new Set(markShift?.ids);
  return (
    <g className="ss-drafts">
      {props.objects
        .filter((o) => o.visible && (drafts.has(o.id) || motions.has(o.id) || shifted.has(o.id)))
        .map((o) => {
          const draft = drafts.get(o.id);
          const view = objectView(props, draft ? { ...o, path: draft } : o);
          const motion = motions.get(o.id);
          // Registration marks on a dragged seam go along with it.
          const carry = markShift && shifted.has(o.id) ? `translate(${markShift.x} ${markShift.y})` : motion ? `matrix(${motion.join(' ')})` : null;
          return carry ? (
            <g key={o.id} transform={carry}>
              {view}
            </g>
          ) : (
            view
          );
        })}
    </g>
  );
});
