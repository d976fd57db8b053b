// The appliqué contour tool's outline while it is shown: a dashed line over
// a halo, so it reads on every fabric and ground.
import type { Path } from '../model/path';
import { pathText } from '../view/path-text';

export function ContourPreview({ path, px }: { readonly path: Path; readonly px: number }) {
  const d = pathText(path);
  const dash = `${8 / px} ${5 / px}`;
  return (
    <g pointerEvents="none">
      <path className="applique-contour-preview-halo" d={d} fill="none" strokeWidth={4.5 / px} strokeDasharray={dash} />
      <path className="applique-contour-preview-line" d={d} fill="none" stroke="var(--accent)" strokeWidth={1.8 / px} strokeDasharray={dash} />
    </g>
  );
}
