// The canvas buttons that belong to a tool or a device, below the view
// buttons: node snapping with the node tool, finger drawing on touch-first
// devices and the path knife with the knife tool. They move down a place
// while the symmetry drawing button stands above them.
import { useStore } from 'zustand';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore } from '../editor/view-store';
import { translate } from '../messages/i18n';
import { type ButtonSpec, ColumnButton } from './CanvasButtons';
import { projectAxes } from '../view/symmetry-view';

const STEP = 32;
/** Where the first tool button stands: right below the magnet. */
const FIRST_TOP = 200;

export function ToolButtons({ editor, view, touch }: { editor: EditorStore; view: ViewStore; touch: boolean }) {
  const tool = useStore(editor, (s) => s.activeTool);
  const axes = useStore(editor, (s) => projectAxes(s.project).length > 0);
  const nodeSnap = useStore(view, (s) => s.nodeSnapEnabled);
  const fingerDraws = useStore(view, (s) => s.fingerDraws);
  const knifePath = useStore(view, (s) => s.pendingKnifePath);
  const v = view.getState();
  const buttons: ButtonSpec[] = [];
  if (tool === 'node') {
    const title = translate(nodeSnap ? 'editor.nodeSnap.disable' : 'editor.nodeSnap.enable');
    buttons.push({ id: 'node-snap', on: nodeSnap, title, glyph: '⌖', act: () => v.setNodeSnapEnabled(!nodeSnap) });
  }
  if (touch) {
    const title = translate(fingerDraws ? 'editor.finger.toPan' : 'editor.finger.toDraw');
    buttons.push({ id: 'finger', on: fingerDraws, title, glyph: fingerDraws ? '✎' : '☝', act: () => v.setFingerDraws(!fingerDraws) });
  }
  if (tool === 'knife') {
    const title = translate(knifePath ? 'editor.knifePath.disarm' : 'editor.knifePath.arm');
    buttons.push({ id: 'knife-path', on: knifePath, title, glyph: '✂', act: () => v.setPendingKnifePath(!knifePath) });
  }
  const first = FIRST_TOP + (axes ? STEP : 0);
  // The path knife keeps its own place, below where finger mode would stand.
  const top = (b: ButtonSpec, i: number) => (b.id === 'knife-path' ? first + STEP : first + STEP * i);
  return (
    <>
      {buttons.map((b, i) => (
        <ColumnButton key={b.id} button={b} top={top(b, i)} />
      ))}
    </>
  );
}
