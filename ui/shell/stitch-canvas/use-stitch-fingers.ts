// Fingers on the stitch-file canvas: one finger pans (or, with fingers
// drawing, works the tool as a mouse would), two pan and pinch together, and
// a quick tap of two fingers undoes, of three redoes. A second finger calls
// off what the first began with the tool.
import { type PointerEvent as ReactPointerEvent, useMemo } from 'react';
import type { Viewport } from '../../editor/view-store';
import { TouchFingers, classifyFinger } from '../../canvas/touch-gestures';
import { type CanvasSize, panBy, pinchStep } from '../../view/view-transform';
import type { Point } from '../../controls/transform-gesture';

interface FingerSetup {
  readonly fingerDraws: () => boolean;
  /** A mouse or pen gesture of the tool runs: a finger then only rests. */
  readonly otherInput: () => boolean;
  readonly local: (event: { clientX: number; clientY: number }) => Point;
  readonly size: () => CanvasSize | null;
  readonly fitScale: () => number | null;
  readonly steer: (change: (view: Viewport) => Viewport) => void;
  /** The finger works the tool: true when the tool took it. */
  readonly toTool: (event: ReactPointerEvent<HTMLDivElement>, phase: 'down' | 'move' | 'up') => void;
  readonly cancelTool: () => void;
  readonly undo: () => void;
  readonly redo: () => void;
}

/** Handlers that take touch pointers; they answer false for any other pointer, which the caller handles. */
export function useStitchFingers(setup: FingerSetup) {
  const state = useMemo(() => ({ fingers: new TouchFingers(), toolFinger: null as number | null }), []);
  const latest = useMemo(() => ({ setup }), []);
  latest.setup = setup;
  return useMemo(
    () => ({
      down(event: ReactPointerEvent<HTMLDivElement>): boolean {
        if (event.pointerType !== 'touch') return false;
        const s = latest.setup;
        const { fingers } = state;
        fingers.down(event.pointerId, s.local(event), event.timeStamp);
        const role = classifyFinger({ otherInput: s.otherInput() && state.toolFinger === null, fingers: fingers.count, mode: s.fingerDraws() ? 'draws' : 'pans' });
        event.currentTarget.setPointerCapture(event.pointerId);
        if (role === 'tool') {
          state.toolFinger = event.pointerId;
          s.toTool(event, 'down');
        } else if (role === 'navigate') {
          if (state.toolFinger !== null) {
            state.toolFinger = null;
            s.cancelTool();
          }
          fingers.navigate(event.pointerId);
        }
        return true;
      },
      move(event: ReactPointerEvent<HTMLDivElement>): boolean {
        if (event.pointerType !== 'touch') return false;
        const s = latest.setup;
        if (state.toolFinger === event.pointerId) {
          state.fingers.move(event.pointerId, s.local(event));
          s.toTool(event, 'move');
          return true;
        }
        const step = state.fingers.move(event.pointerId, s.local(event));
        const size = s.size();
        const fit = s.fitScale();
        if (step?.kind === 'pan') s.steer((view) => panBy(view, step.to.x - step.from.x, step.to.y - step.from.y));
        if (step?.kind === 'pinch' && size && fit !== null) s.steer((view) => pinchStep(view, fit, size, 0, step.before, step.after));
        return true;
      },
      up(event: ReactPointerEvent<HTMLDivElement>, cancelled = false): boolean {
        if (event.pointerType !== 'touch') return false;
        const s = latest.setup;
        if (state.toolFinger === event.pointerId) {
          state.toolFinger = null;
          if (cancelled) s.cancelTool();
          else s.toTool(event, 'up');
        }
        const tap = state.fingers.up(event.pointerId, event.timeStamp);
        if (!cancelled && tap === 'undo') s.undo();
        if (!cancelled && tap === 'redo') s.redo();
        return true;
      },
    }),
    [latest, state],
  );
}
