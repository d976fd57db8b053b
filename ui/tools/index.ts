// The tools as the canvas reaches them, and the one file it imports of
// them. Every canvas tool joins the registry here once; what a tool puts
// on the canvas comes through its registered spec, never by name.
import './select/select-tool';
import './node/node-tool';
import './pen/pen-tool';
import './shapes/shape-tools';
import './knife/knife-tool';
import './fill-angle/fill-angle-tool';
import './measure/measure-tool';
import './eyedropper/eyedropper-tool';
import './freehand/freehand-tool';

export {
  type CanvasHandleNames,
  type CanvasToolSpec,
  type HandlePress,
  type StandingParts,
  standingParts,
  toolSpec,
} from './registry';
export { ToolOverlay } from './ToolOverlay';
export { type GestureState, type GestureStore, type TransformPreview, createGestureStore } from '../view/gesture-store';
export type { StateNode, ToolPointerInfo } from './state-node';
export type { ToolContext } from './tool-context';
// What tools leave for the canvas to draw besides the gesture: strokes kept
// until the picture shows their objects, and the hoop layout's cells and seams.
export { keptStrokesFor } from './freehand/kept-strokes';
export { cellsBounds, gridSeams } from './select/hoop-layout';
