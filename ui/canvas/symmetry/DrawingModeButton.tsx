// The canvas button that turns symmetry drawing on and off (tap) and
// switches between mirrored copies and the connected shape (hold).
import { useEffect } from 'react';
import { useStore } from 'zustand';
import { Icon } from '../../controls/icons';
import { symmetryDrawingMode } from '../../editor/view-store';
import { type MessageKey, translate } from '../../messages/i18n';
import { type SymmetryDeps, projectAxes, switchDrawingMode, toggleDrawing } from '../../view/symmetry-view';
import { useHoldPress } from './use-hold-press';

export function DrawingModeButton({ deps, top }: { readonly deps: SymmetryDeps; readonly top: number }) {
  const tabId = useStore(deps.editor, (s) => s.activeTabId);
  const hasAxis = useStore(deps.editor, (s) => projectAxes(s.project).length > 0);
  const symmetry = useStore(deps.view, (s) => s.symmetryByTab[tabId]);
  const hold = useHoldPress(
    `${tabId}/${symmetry?.axisId ?? ''}`,
    () => toggleDrawing(deps, tabId),
    () => switchDrawingMode(deps, tabId),
  );
  if (!hasAxis) return null;
  const mode = symmetryDrawingMode(symmetry);
  const on = mode !== 'off';
  const shown = on ? mode : symmetry?.lastDrawingMode === 'joined' ? 'joined' : 'copies';
  const modeText = translate(shown === 'joined' ? 'symmetry.joined.draw' : 'symmetry.drawing.copies');
  const label = `${translate(on ? 'symmetry.drawing.disable' : 'symmetry.drawing.enable', { mode: modeText })}. ${translate('symmetry.drawing.hold')}`;
  return (
    <button
      type="button"
      className={`ss-grid-btn ss-symmetry-btn${on ? ' is-active' : ''}`}
      data-button="symmetry"
      data-mode={mode}
      style={{ top }}
      aria-pressed={on}
      title={label}
      aria-label={label}
      {...hold}
    >
      <Icon name={shown === 'joined' ? 'chainLinked' : 'mirrorH'} />
    </button>
  );
}

/** A refusal of the symmetry registry is shown as an error toast when it arrives. */
export function useSymmetryErrorToast(deps: SymmetryDeps, notify: ((kind: 'ok' | 'err', text: string) => void) | undefined): void {
  const error = useStore(deps.editor, (s) => s.symmetryError);
  useEffect(() => {
    if (error && notify) notify('err', translate(error as MessageKey));
  }, [error, notify]);
}
