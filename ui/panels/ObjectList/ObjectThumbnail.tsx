// A small picture of one object or several, as the view shows them turned:
// satin with a width profile as its filled outline, contour satin as a band
// of its width, areas and satin between rails filled (appliqué in its
// fabric), everything else as a line. The background is light or dark, whichever the thread shows on.
import { useMemo } from 'react';
import { useStore } from 'zustand';
import type { Core } from '../../engine/core';
import type { Box } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { SatinParams } from '../../model/stitch-params';
import { pathText } from '../../view/path-text';
import { useShellContext } from '../../window/shell-context';

interface Drawn {
  readonly key: string;
  readonly d: string;
  readonly hex: string;
  readonly kind: 'outline' | 'band' | 'area' | 'line';
  readonly widthMm: number;
  readonly box: Box | null;
}

const LINE_UNITS = 1.2;

function drawn(core: Core, object: DesignObject, hex: string): Drawn {
  const params = object.params;
  const box = core.pathBoxes([object.path])[0] ?? null;
  const base = { key: object.id, d: pathText(object.path), hex, widthMm: 0, box };
  if (params.mode === 'satin') {
    const satin = params as SatinParams;
    const profiled = (satin.widthProfile?.length ?? 0) > 0 || (satin.subpathWidthProfiles?.length ?? 0) > 0;
    const outline = profiled ? core.satinOutlinePathText(object.path, params) : null;
    if (outline) return { ...base, d: outline, kind: 'outline' };
    const style = core.resolveSatinStyle(object.path, satin.style ?? null);
    if (style === 'contour') return { ...base, kind: 'band', widthMm: Math.max(0.1, satin.widthMm) };
    return { ...base, kind: style === 'rails' ? 'area' : 'line' };
  }
  if (params.mode === 'fill') return { ...base, kind: 'area' };
  if (params.mode === 'applique') return { ...base, hex: params.fabricHex || hex, kind: 'area' };
  return { ...base, kind: 'line' };
}

/** The box turned by quarter turns about the origin, as the view turns the design. */
function turned(box: Box, quarters: number): Box {
  const corners = [
    [box.minX, box.minY],
    [box.maxX, box.maxY],
  ].map(([x, y]) => {
    let p = { x: x!, y: y! };
    for (let i = 0; i < quarters; i++) p = { x: -p.y, y: p.x };
    return p;
  });
  return {
    minX: Math.min(corners[0]!.x, corners[1]!.x),
    minY: Math.min(corners[0]!.y, corners[1]!.y),
    maxX: Math.max(corners[0]!.x, corners[1]!.x),
    maxY: Math.max(corners[0]!.y, corners[1]!.y),
  };
}

/** The view box: the drawing's box widened by 0.08 of its larger side, 0.2 mm and half the satin band. */
export function thumbnailViewBox(boxes: readonly (Box | null)[], reachMm: number, quarters: number): string | null {
  const known = boxes.filter((b): b is Box => b !== null).map((b) => turned(b, quarters));
  if (known.length === 0) return null;
  const minX = Math.min(...known.map((b) => b.minX));
  const minY = Math.min(...known.map((b) => b.minY));
  const maxX = Math.max(...known.map((b) => b.maxX));
  const maxY = Math.max(...known.map((b) => b.maxY));
  const pad = 0.08 * Math.max(maxX - minX, maxY - minY) + 0.2 + reachMm / 2;
  return `${minX - pad} ${minY - pad} ${maxX - minX + 2 * pad} ${maxY - minY + 2 * pad}`;
}

/** `hex`, when given, colours every object (registration marks take the design's first thread). */
export function ObjectThumbnail({ objects, hex }: { readonly objects: readonly DesignObject[]; readonly hex?: string }) {
  const { core, editor, view } = useShellContext();
  const palette = useStore(editor, (s) => s.project.palette);
  const quarters = useStore(view, (s) => s.rotationQuarters);
  const parts = useMemo(
    () => objects.map((o) => drawn(core, o, hex ?? palette.find((entry) => entry.id === o.colorId)?.hex ?? '#888888')),
    [core, objects, palette, hex],
  );
  const box = thumbnailViewBox(
    parts.map((p) => p.box),
    Math.max(0, ...parts.map((p) => p.widthMm)),
    quarters,
  );
  const first = parts[0]?.hex ?? '#888888';
  const ground = core.contrastVariant(first, 'light') === 'dark' ? 'dark' : 'light';
  return (
    <svg
      className={`objlist-thumb thumb-${ground}`}
      style={{ ['--thread' as string]: first }}
      viewBox={box ?? '0 0 1 1'}
      aria-hidden="true"
    >
      {box && (
        <g transform={quarters ? `rotate(${90 * quarters})` : undefined}>
          {parts.map((p) => {
            switch (p.kind) {
              case 'outline':
                return <path key={p.key} d={p.d} fill={p.hex} fillRule="evenodd" />;
              case 'band':
                return <path key={p.key} d={p.d} fill="none" stroke={p.hex} strokeWidth={p.widthMm} strokeLinecap="round" strokeLinejoin="round" />;
              case 'area':
                return <path key={p.key} d={p.d} fill={p.hex} fillOpacity={0.85} fillRule="evenodd" />;
              default:
                return <path key={p.key} d={p.d} fill="none" stroke={p.hex} strokeWidth={LINE_UNITS} vectorEffect="non-scaling-stroke" />;
            }
          })}
        </g>
      )}
    </svg>
  );
}
