// The current tool's commands as large buttons for touch-first devices,
// from what the tool has under way: a pen path, node commands, a knife cut,
// a fill-angle line, a measurement. `run` receives the command's key.
import type { ToolName } from '../editor/store/editor-state';

export interface ContextBarCommand {
  readonly key: string;
  readonly label: string;
  readonly onRun: () => void;
  readonly primary?: boolean;
  readonly danger?: boolean;
  readonly disabled?: boolean;
}

export interface ContextBarState {
  readonly penBuilding: boolean;
  readonly nodeCanConnect: boolean;
  /** The cover gap the node selection offers, when it offers one. */
  readonly coverGap: { readonly active: boolean } | null;
  /** A cut line or first point exists, or the path knife is armed. */
  readonly knifeActive: boolean;
  readonly fillAnglePending: boolean;
  readonly measurementShown: boolean;
  run(key: string): void;
}

type Spec = Omit<ContextBarCommand, 'onRun'>;

function specs(tool: ToolName, s: ContextBarState): Spec[] {
  switch (tool) {
    case 'pen':
      return s.penBuilding
        ? [
            { key: 'close', label: 'ctxbar.pen.close', primary: true },
            { key: 'finish', label: 'ctxbar.pen.finish' },
            { key: 'cancel', label: 'ctxbar.pen.cancel' },
          ]
        : [];
    case 'node':
      return [
        { key: 'smooth', label: 'ctxbar.node.smooth' },
        { key: 'connect', label: 'ctxbar.node.connect', disabled: !s.nodeCanConnect },
        { key: 'open', label: 'ctxbar.node.open' },
        { key: 'del', label: 'ctxbar.node.delete', danger: true },
        ...(s.coverGap ? [{ key: 'covergap', label: s.coverGap.active ? 'ctxbar.node.coverUngap' : 'ctxbar.node.coverGap' }] : []),
      ];
    case 'knife':
      return s.knifeActive ? [{ key: 'cancel', label: 'ctxbar.knife.cancel' }] : [];
    case 'fillAngle':
      return s.fillAnglePending ? [{ key: 'cancel', label: 'ctxbar.fillAngle.cancel' }] : [];
    case 'measure':
      return s.measurementShown ? [{ key: 'clear', label: 'ctxbar.measure.clear', danger: true }] : [];
    default:
      return [];
  }
}

/** The labels are message keys; the bar translates them. */
export function contextBarCommands(tool: ToolName, state: ContextBarState): ContextBarCommand[] {
  return specs(tool, state).map((spec) => ({ ...spec, onRun: () => state.run(spec.key) }));
}

/** Where the bar sits on the canvas frame: above the view buttons on narrow frames. */
export function contextBarPlace(frameWidth: number): { left: number; bottom: number } {
  return frameWidth < 380 ? { left: 8, bottom: 60 } : { left: 108, bottom: 8 };
}
