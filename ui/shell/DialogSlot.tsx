import { type ComponentType, Suspense, lazy } from 'react';
import { useStore } from 'zustand';
import type { DialogKind } from '../window/shell-store';
import { useShellContext } from '../window/shell-context';

type DialogModule = () => Promise<{ default: ComponentType<{ onClose: () => void }> }>;

// Each dialog is a module of its own, loaded when first opened; nothing is
// shown while it loads. The help viewer is not here: it takes the whole window.
const DIALOG_MODULES: Partial<Record<DialogKind, DialogModule>> = {
  about: () => import('../panels/AboutDialog/AboutDialog').then((m) => ({ default: m.AboutDialog })),
  grid: () => import('../panels/GridDialog/GridDialog').then((m) => ({ default: m.GridDialog })),
  hoop: () => import('../panels/HoopDialog/HoopDialog').then((m) => ({ default: m.HoopDialog })),
  shortcuts: () => import('../panels/ShortcutsDialog/ShortcutsDialog').then((m) => ({ default: m.ShortcutsDialog })),
  testMatrix: () => import('../panels/TestMatrixDialog/TestMatrixDialog').then((m) => ({ default: m.TestMatrixDialog })),
  settings: () => import('../panels/SettingsDialog/SettingsDialog').then((m) => ({ default: m.SettingsDialog })),
};

const lazyDialogs = new Map<DialogKind, ComponentType<{ onClose: () => void }>>();

function dialogComponent(kind: DialogKind): ComponentType<{ onClose: () => void }> | null {
  const load = DIALOG_MODULES[kind];
  if (!load) return null;
  let component = lazyDialogs.get(kind);
  if (!component) {
    component = lazy(load);
    lazyDialogs.set(kind, component);
  }
  return component;
}

/** The kinds of dialog this build can show; the help viewer is the window's own state. */
export function dialogBuilt(kind: DialogKind): boolean {
  return kind === 'help' || DIALOG_MODULES[kind] !== undefined;
}

export function DialogSlot() {
  const { shell } = useShellContext();
  const dialog = useStore(shell, (s) => s.dialog);
  const Dialog = dialog ? dialogComponent(dialog.kind) : null;
  if (!Dialog) return null;
  return (
    <Suspense fallback={null}>
      <Dialog onClose={() => shell.getState().closeDialog()} />
    </Suspense>
  );
}
