// Draws the active tool's gesture picture above the objects, in design
// millimetres; a tool without an overlay draws nothing.
import type { ToolName } from '../editor/store/editor-state';
import type { GestureStore } from '../view/gesture-store';
import { toolSpec } from './registry';

export function ToolOverlay({ tool, gesture, px }: { tool: ToolName; gesture: GestureStore; px: number }) {
  const Overlay = toolSpec(tool)?.Overlay;
  return Overlay ? (
    <g className="ss-tool-overlay" pointerEvents="none">
      <Overlay gesture={gesture} px={px} />
    </g>
  ) : null;
}
