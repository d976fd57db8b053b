// The canvas tools by the editor's tool id. Each tool is a state machine
// (StateNode) made for one canvas; its overlay, when it has one, draws the
// gesture store's picture in design millimetres inside the canvas.
import type { ComponentType } from 'react';
import type { ToolMenuOptions } from '../canvas/canvas-menu';
import type { ToolBarState } from '../canvas/context-bar';
import type { ToolName } from '../editor/store/editor-state';
import type { GestureStore } from './gesture-store';
import type { StateNode } from './state-node';
import type { ToolContext } from './tool-context';

export interface ToolOverlayProps {
  readonly gesture: GestureStore;
  /** Canvas pixels per millimetre. */
  readonly px: number;
}

export interface CanvasToolSpec {
  readonly id: ToolName;
  create(context: ToolContext): StateNode;
  readonly Overlay?: ComponentType<ToolOverlayProps>;
  /** Fed every sample the pointer reports between frames while pressed, not only the newest. */
  readonly everySample?: boolean;
  /** A canvas key the tool acts on (Delete, letters); true when it took the key. */
  readonly onKey?: (machine: StateNode, key: string) => boolean;
  /** The tool's entries for the canvas's context menu, read as it opens. */
  readonly menuOptions?: (machine: StateNode) => ToolMenuOptions;
  /** The tool's state for the context bar and how it runs the bar's commands. */
  readonly barState?: (machine: StateNode) => ToolBarState;
}

const tools = new Map<ToolName, CanvasToolSpec>();

export function registerTool(spec: CanvasToolSpec): void {
  tools.set(spec.id, spec);
}

export function toolSpec(id: ToolName): CanvasToolSpec | undefined {
  return tools.get(id);
}
