import { useEffect } from 'react';
import { useStore } from 'zustand';
import { useShellContext } from '../window/shell-context';
import { TOAST_MS } from '../window/shell-store';

/** The one toast at the bottom centre; a newer toast takes its place and its time. */
export function ToastSlot() {
  const { shell } = useShellContext();
  const toast = useStore(shell, (s) => s.toast);
  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => shell.getState().dismissToast(toast.id), TOAST_MS);
    return () => clearTimeout(timer);
  }, [shell, toast]);
  if (!toast) return null;
  return (
    <div key={toast.id} className={`toast toast-${toast.kind}`} role="status">
      {toast.text}
    </div>
  );
}
