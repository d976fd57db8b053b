// The context bar: the tool's commands as 44 px buttons. It places itself
// on the canvas frame through style variables (the tool hint sits above
// it) and takes them away again when it has nothing to show.
import { useLayoutEffect, useRef } from 'react';
import { useStore } from 'zustand';
import type { ToolName } from '../editor/store/editor-state';
import type { ViewStore } from '../editor/view-store';
import { translateDynamic } from '../messages/i18n';
import type { EditorStore } from '../editor/store/editor-store';
import { type GestureStore, type StateNode, toolSpec } from '../tools';
import { type ContextBarCommand, contextBarCommands, contextBarPlace } from './context-bar';

export function ContextBar({ commands, frame }: { commands: readonly ContextBarCommand[]; frame: HTMLElement | null }) {
  const bar = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const element = bar.current;
    if (!frame || !element) return;
    const place = () => {
      const { left, bottom } = contextBarPlace(frame.clientWidth);
      frame.style.setProperty('--context-bar-left', `${left}px`);
      frame.style.setProperty('--context-bar-bottom', `${bottom}px`);
      frame.style.setProperty('--context-bar-height', `${element.offsetHeight}px`);
    };
    place();
    const observer = new ResizeObserver(place);
    observer.observe(frame);
    observer.observe(element);
    return () => {
      observer.disconnect();
      for (const name of ['--context-bar-left', '--context-bar-bottom', '--context-bar-height']) frame.style.removeProperty(name);
    };
  }, [frame, commands.length]);
  if (commands.length === 0) return null;
  return (
    <div ref={bar} className="ss-ctx-bar" role="toolbar" aria-label={translateDynamic('ctxbar.label')} onPointerDown={(event) => event.stopPropagation()}>
      {commands.map((c) => (
        <button
          key={c.key}
          type="button"
          className={['ss-ctx-btn', c.primary && 'is-primary', c.danger && 'is-danger'].filter(Boolean).join(' ')}
          disabled={c.disabled}
          onClick={c.onRun}
        >
          {translateDynamic(c.label)}
        </button>
      ))}
    </div>
  );
}

interface CanvasBarSetup {
  readonly tool: ToolName;
  /** The active tool's machine, which reports its own state (the node commands). */
  readonly machine: StateNode | null;
  readonly editor: EditorStore;
  readonly gesture: GestureStore;
  readonly view: ViewStore;
  readonly cancelGesture: () => void;
  readonly frame: HTMLElement | null;
}

/**
 * The bar for the canvas, from what its tools show. It reads the tool again
 * whenever the node selection or the design changes, in a component of its
 * own so that a drag's frames redraw only the bar, not the canvas.
 */
export function CanvasContextBar({ tool, machine, editor, gesture, view, cancelGesture, frame }: CanvasBarSetup) {
  const measurementShown = useStore(gesture, (s) => s.measurement !== null);
  const lineShown = useStore(gesture, (s) => s.polyline !== null);
  const knifeArmed = useStore(view, (s) => s.pendingKnifePath);
  useStore(gesture, (s) => s.nodes?.selected);
  useStore(editor, (s) => s.project);
  useStore(editor, (s) => s.selection);
  const own = machine ? toolSpec(tool)?.barState?.(machine) : undefined;
  const commands = contextBarCommands(tool, {
    penBuilding: false,
    nodeCanConnect: own?.nodeCanConnect ?? false,
    coverGap: own?.coverGap ?? null,
    knifeActive: lineShown || knifeArmed,
    fillAnglePending: lineShown,
    measurementShown,
    run: (key) => {
      if (own) return own.run(key);
      if (key === 'clear') return gesture.getState().set({ measurement: null });
      cancelGesture();
      if (tool === 'knife') view.getState().setPendingKnifePath(false);
    },
  });
  return <ContextBar commands={commands} frame={frame} />;
}
