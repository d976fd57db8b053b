// The context bar: the tool's commands as 44 px buttons. It places itself
// on the canvas frame through style variables (the tool hint sits above
// it) and takes them away again when it has nothing to show.
import { useLayoutEffect, useRef } from 'react';
import { useStore } from 'zustand';
import type { ToolName } from '../editor/store/editor-state';
import type { ViewStore } from '../editor/view-store';
import { translateDynamic } from '../messages/i18n';
import type { GestureStore } from '../tools/gesture-store';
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

/** The bar's commands from what the canvas's tools show; the pen and node commands come with their tools. */
export function useContextBarCommands(tool: ToolName, gesture: GestureStore, view: ViewStore, cancelGesture: () => void): ContextBarCommand[] {
  const measurementShown = useStore(gesture, (s) => s.measurement !== null);
  const lineShown = useStore(gesture, (s) => s.polyline !== null);
  const knifeArmed = useStore(view, (s) => s.pendingKnifePath);
  return contextBarCommands(tool, {
    penBuilding: false,
    nodeCanConnect: false,
    coverGap: null,
    knifeActive: lineShown || knifeArmed,
    fillAnglePending: lineShown,
    measurementShown,
    run: (key) => {
      if (key === 'clear') return gesture.getState().set({ measurement: null });
      cancelGesture();
      if (tool === 'knife') view.getState().setPendingKnifePath(false);
    },
  });
}
