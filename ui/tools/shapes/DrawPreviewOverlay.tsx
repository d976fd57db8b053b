// The shape being dragged: dashed, filled lightly unless it is a line.
import { useStore } from 'zustand';
import { pathText } from '../../view/path-text';
import type { ToolOverlayProps } from '../registry';
import { WithCopies } from '../overlay-parts';

export function DrawPreviewOverlay({ gesture, px }: ToolOverlayProps) {
  const preview = useStore(gesture, (s) => s.drawPreview);
  if (!preview) return null;
  return (
    <WithCopies gesture={gesture}>
      <path
        className="ss-draw-preview"
        d={pathText(preview.path)}
        fill={preview.kind === 'line' ? 'none' : 'rgba(79,140,255,0.15)'}
        stroke="var(--accent)"
        strokeWidth={1.4 / px}
        strokeDasharray={`${4 / px} ${3 / px}`}
      />
    </WithCopies>
  );
}
