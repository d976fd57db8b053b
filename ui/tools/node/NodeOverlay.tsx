// The node tool's picture: each editable path's line, its handles and
// anchors (round when smooth, square when a corner, filled when selected),
// the anchor a drag snaps to, and the stretches of outline an appliqué
// leaves uncovered. Sizes are screen pixels.
import { memo } from 'react';
import { useStore } from 'zustand';
import { pathText } from '../../view/path-text';
import type { Anchor, Path, Point } from '../../model/path';
import type { ToolOverlayProps } from '../registry';
import { BandRect } from '../overlay-parts';
import { nodeKey, nodeSizes } from './node-targets';
import { JoinedNodeOverlay } from './JoinedNodeOverlay';
import './node-overlay.css';

const CORNER_RING = '#2c3340';

export function Handles({ anchor, px, radius }: { anchor: Anchor; px: number; radius: number }) {
  const colour = anchor.smooth ? 'var(--canvas-ok)' : 'var(--accent)';
  return (
    <>
      {[anchor.hIn, anchor.hOut].map((h, i) =>
        h ? (
          <g key={i} className="ss-node-handle">
            <line x1={anchor.p.x} y1={anchor.p.y} x2={h.x} y2={h.y} stroke={colour} strokeWidth={1 / px} />
            <circle cx={h.x} cy={h.y} r={radius / px} fill="#fff" stroke="var(--warn)" strokeWidth={1.2 / px} />
          </g>
        ) : null,
      )}
    </>
  );
}

export function AnchorMark({ anchor, selected, px, half, nodeKeyText }: { anchor: Anchor; selected: boolean; px: number; half: number; nodeKeyText: string }) {
  const fill = selected ? 'var(--accent)' : '#fff';
  const stroke = selected ? '#fff' : anchor.smooth ? 'var(--canvas-ok)' : CORNER_RING;
  const width = (selected ? 1.8 : 1.2) / px;
  const common = { fill, stroke, strokeWidth: width, 'data-node': nodeKeyText, className: selected ? 'ss-node is-selected' : 'ss-node' };
  return anchor.smooth ? (
    <circle cx={anchor.p.x} cy={anchor.p.y} r={(1.05 * half) / px} {...common} />
  ) : (
    <rect x={anchor.p.x - half / px} y={anchor.p.y - half / px} width={(2 * half) / px} height={(2 * half) / px} {...common} />
  );
}

/** A stretch of outline left without cover, dashed in the danger colour. */
function GapMark({ path, px }: { path: Path; px: number }) {
  return (
    <path
      className="ss-node-gap"
      d={pathText(path)}
      fill="none"
      stroke="var(--canvas-danger)"
      strokeWidth={3 / px}
      strokeDasharray={`${2 / px} ${2.4 / px}`}
    />
  );
}

interface PathNodesProps {
  readonly id: string;
  readonly path: Path;
  readonly gaps: readonly Path[];
  readonly selected: ReadonlySet<string>;
  readonly px: number;
  readonly touch: boolean;
}

function PathNodes({ id, path, gaps, selected, px, touch }: PathNodesProps) {
  const sizes = nodeSizes(touch);
  return (
    <g data-node-object={id}>
      <path className="ss-node-line" d={pathText(path)} fill="none" strokeWidth={1 / px} />
      {gaps.map((mark, i) => (
        <GapMark key={i} path={mark} px={px} />
      ))}
      {path.subpaths.map((s, sub) => s.anchors.map((a, idx) => <Handles key={`h${sub}:${idx}`} anchor={a} px={px} radius={sizes.handleRadius} />))}
      {path.subpaths.map((s, sub) =>
        s.anchors.map((a, idx) => {
          const key = nodeKey(id, { sub, idx });
          return <AnchorMark key={key} nodeKeyText={key} anchor={a} selected={selected.has(key)} px={px} half={sizes.anchorHalf} />;
        }),
      )}
    </g>
  );
}

/** What a drag may snap to: smooth anchors as rings, corners as squares, faint so they stay out of the way. */
const SnapTargets = memo(function SnapTargets({ targets, px }: { targets: readonly { p: Point; smooth: boolean }[]; px: number }) {
  const r = 3.5 / px;
  const d = targets.map(({ p, smooth }) =>
    smooth ? `M${p.x - r} ${p.y}a${r} ${r} 0 1 0 ${2 * r} 0a${r} ${r} 0 1 0 ${-2 * r} 0` : `M${p.x - r} ${p.y - r}h${2 * r}v${2 * r}h${-2 * r}z`,
  );
  return <path className="ss-node-targets" d={d.join('')} fill="none" stroke="var(--node-target)" strokeWidth={1.2 / px} pointerEvents="none" />;
});

function SnapRing({ at, px }: { at: Point; px: number }) {
  return <circle className="ss-node-snap" cx={at.x} cy={at.y} r={7 / px} fill="none" stroke="var(--accent)" strokeWidth={2 / px} />;
}

export function NodeOverlay({ gesture, px }: ToolOverlayProps) {
  const nodes = useStore(gesture, (s) => s.nodes);
  if (!nodes) return null;
  return (
    <g className="ss-node-overlay">
      {nodes.targets && nodes.targets.length > 0 && <SnapTargets targets={nodes.targets} px={px} />}
      {nodes.objects.map((o) => (
        <PathNodes key={o.id} id={o.id} path={o.path} gaps={nodes.gapMarks.get(o.id) ?? []} selected={nodes.selected} px={px} touch={nodes.touch} />
      ))}
      <JoinedNodeOverlay gesture={gesture} px={px} touch={nodes.touch} />
      {nodes.snap && <SnapRing at={nodes.snap} px={px} />}
      <BandRect gesture={gesture} px={px} />
    </g>
  );
}
