// The showings of connected symmetry sources under the node tool: each
// variant's copy of the clipped source, without its boundary segments (the
// region's construction) and without the nodes and handles on them.
import { useStore } from 'zustand';
import { pathText } from '../../view/path-text';
import type { Path } from '../../model/path';
import type { GestureStore, JoinedNodeOverlayState } from '../../view/gesture-store';
import { shownHandles } from './joined-nodes';
import { AnchorMark, Handles } from './NodeOverlay';
import { nodeKey, nodeSizes } from './node-targets';

type Showing = JoinedNodeOverlayState['objects'][number];

/** The editable segments only, each as a subpath of its own. */
function editableLines(object: Showing): Path {
  const subpaths = object.path.subpaths.flatMap((s, sub) => {
    const n = s.anchors.length;
    const count = s.closed ? n : n - 1;
    return Array.from({ length: Math.max(0, count) }, (_, seg) => seg)
      .filter((seg) => !object.construction.has(`${sub}:${seg}`))
      .map((seg) => ({ closed: false, anchors: [s.anchors[seg]!, s.anchors[(seg + 1) % n]!] }));
  });
  return { subpaths };
}

function ShowingNodes({ object, selected, px, touch }: { object: Showing; selected: ReadonlySet<string>; px: number; touch: boolean }) {
  const sizes = nodeSizes(touch);
  return (
    <g data-joined-node-object={object.id}>
      <path className="ss-node-line" d={pathText(editableLines(object))} fill="none" strokeWidth={1 / px} />
      {object.path.subpaths.map((s, sub) =>
        s.anchors.map((a, idx) => {
          const sides = shownHandles(object, sub, idx);
          const anchor = { ...a, hIn: sides.includes('in') ? a.hIn : null, hOut: sides.includes('out') ? a.hOut : null };
          return <Handles key={`h${sub}:${idx}`} anchor={anchor} px={px} radius={sizes.handleRadius} />;
        }),
      )}
      {object.path.subpaths.map((s, sub) =>
        s.anchors.map((a, idx) => {
          if (object.hidden.has(`${sub}:${idx}`)) return null;
          const key = nodeKey(object.id, { sub, idx });
          return <AnchorMark key={key} nodeKeyText={key} anchor={a} selected={selected.has(key)} px={px} half={sizes.anchorHalf} />;
        }),
      )}
    </g>
  );
}

export function JoinedNodeOverlay({ gesture, px, touch }: { gesture: GestureStore; px: number; touch: boolean }) {
  const joined = useStore(gesture, (s) => s.joinedNodes);
  if (!joined) return null;
  return (
    <g className="ss-joined-node-overlay">
      {joined.objects.map((o) => (
        <ShowingNodes key={o.id} object={o} selected={joined.selected} px={px} touch={touch} />
      ))}
    </g>
  );
}
