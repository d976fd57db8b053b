// The canvas tools by the editor's tool id. Each tool is a state machine
// (StateNode) made for one canvas; its overlay, when it has one, draws the
// gesture store's picture in design millimetres inside the canvas. What
// else a tool puts on the canvas (its buttons, its grips, the press names
// of the canvas's handles it takes, and what it keeps there whatever tool
// is active) it names here, so the canvas never reaches into a tool.
import type { ComponentType, PointerEvent as ReactPointerEvent } from 'react';
import type { Core } from '../engine/core';
import type { ToolName } from '../editor/store/editor-state';
import type { ToolMenuOptions } from '../editor/menu-options';
import type { EditorStore } from '../editor/store/editor-store';
import type { ViewStore, Viewport } from '../editor/view-store';
import type { Point } from '../model/path';
import type { Project } from '../model/project';
import type { GestureStore } from '../view/gesture-store';
import type { StateNode } from './state-node';
import type { ToolContext } from './tool-context';
import type { ToolBarState } from './tool-slots';

export interface ToolOverlayProps {
  readonly gesture: GestureStore;
  /** Canvas pixels per millimetre. */
  readonly px: number;
}

/** A press on a canvas handle, named for the tool that takes it. */
export type HandlePress = (handle: string, event: ReactPointerEvent<SVGElement>) => void;

export interface ToolControlsProps {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
}

export interface ToolGripsProps {
  readonly core: Core;
  readonly editor: EditorStore;
  readonly view: ViewStore;
  readonly gesture: GestureStore;
  /** The canvas surface in pixels and the view on it. */
  readonly size: { readonly width: number; readonly height: number };
  readonly viewport: Pick<Viewport, 'scale' | 'tx' | 'ty'>;
  readonly touch: boolean;
  readonly onHandle: HandlePress;
}

export interface StandingHandlesProps {
  readonly editor: EditorStore;
  /** Canvas pixels per millimetre. */
  readonly px: number;
  readonly touch: boolean;
}

/** The prefixes of the press names the canvas gives its own handles, for the tool that takes them. */
export interface CanvasHandleNames {
  /** The background image's frame: the prefix and the frame handle ('nw' … 'rotate'). */
  readonly image: string;
  /** A free hoop's border: the prefix and the hoop's index. */
  readonly hoop: string;
  /** A grid seam's grab line: the prefix and the axis. */
  readonly seam: string;
}

/** What a tool keeps on the canvas whatever tool is active. */
export interface StandingParts {
  /** Handles in design millimetres above the objects. */
  readonly Handles?: ComponentType<StandingHandlesProps>;
  /** Takes a primary press before any tool sees it; true when it did. */
  readonly takePress?: (context: ToolContext, point: Point) => boolean;
  /** Run on every change of the editor or the view: drops a request that no longer applies. */
  readonly settle?: (context: ToolContext) => void;
}

export interface CanvasToolSpec {
  readonly id: ToolName;
  create(context: ToolContext): StateNode;
  readonly Overlay?: ComponentType<ToolOverlayProps>;
  /** Buttons in the canvas's button column while the tool is active. */
  readonly Controls?: ComponentType<ToolControlsProps>;
  /**
   * Grips on a surface of their own over the pictures, while the selection
   * frame shows and nothing is being transformed.
   */
  readonly Grips?: ComponentType<ToolGripsProps>;
  /** Whether the grips show for this selection: the frame then stands further off, clear of them. */
  readonly gripsShown?: (project: Project, selection: readonly string[], gripsLocked: boolean) => boolean;
  /** The canvas's own handles the tool takes presses on; without them the canvas does not draw them. */
  readonly handleNames?: CanvasHandleNames;
  readonly standing?: StandingParts;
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

/** The standing parts of every tool, in the order the tools joined. */
export function standingParts(): StandingParts[] {
  return [...tools.values()].flatMap((spec) => (spec.standing ? [spec.standing] : []));
}
