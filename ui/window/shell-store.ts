// The window's one dialog slot and one toast slot. Panels and dialogs never
// call each other: they open dialogs and report results through here.
import { createStore } from 'zustand/vanilla';
import type { ToastKind } from './document-window';
import type { ExportQuestion } from './export-questions';

/** The dialogs of the window, each with the fields its kind needs. */
export type DialogRequest =
  | { readonly kind: 'text' | 'shortcuts' | 'hoop' | 'about' | 'settings' | 'grid' | 'testMatrix' | 'files' }
  | { readonly kind: 'handoff' | 'worksheet' | 'stitchWorksheet' | 'help' }
  | { readonly kind: 'image'; readonly file: File; readonly target: 'project' | 'stitch' }
  | {
      readonly kind: 'importResult';
      readonly title: string;
      readonly result: { readonly count: number; readonly colors: number; readonly warnings: readonly string[] };
    };

export type DialogKind = DialogRequest['kind'];

export type { ToastKind };

export interface Toast {
  /** The millisecond clock at creation: a new id restarts the toast's timer. */
  readonly id: number;
  readonly kind: ToastKind;
  readonly text: string;
}

/** How long a toast stays up. */
export const TOAST_MS = 4500;

export interface ShellState {
  readonly dialog: DialogRequest | null;
  readonly toast: Toast | null;
  /** The answer of the open name nudge, while one is open. */
  readonly nameRequest: ((name: string | null) => void) | null;
  /** Asks for a design's name before its first save: the name typed, or null when skipped. */
  askDesignName(): Promise<string | null>;
  /** The open question of an export and its answer, while one is open. */
  readonly exportQuestion: { readonly question: ExportQuestion; answer(go: boolean): void } | null;
  /** Asks an export's question: true to go on. */
  askExport(question: ExportQuestion): Promise<boolean>;
  openDialog(request: DialogRequest): void;
  closeDialog(): void;
  notify(kind: ToastKind, text: string): void;
  dismissToast(id: number): void;
  /** The design check's findings for the rail's check button: null while not known. */
  readonly checkFindings: number | null;
  setCheckFindings(count: number | null): void;
}

export type ShellStore = ReturnType<typeof createShellStore>;

export function createShellStore(now: () => number = Date.now) {
  return createStore<ShellState>()((set, get) => ({
    dialog: null,
    toast: null,
    nameRequest: null,
    exportQuestion: null,
    checkFindings: null,
    setCheckFindings: (checkFindings) => set({ checkFindings }),
    askDesignName: () =>
      new Promise((resolve) => {
        get().nameRequest?.(null); // an older request counts as skipped
        set({
          nameRequest: (name) => {
            set({ nameRequest: null });
            resolve(name);
          },
        });
      }),
    askExport: (question) =>
      new Promise((resolve) => {
        get().exportQuestion?.answer(false); // an older question counts as declined
        set({
          exportQuestion: {
            question,
            answer: (go) => {
              set({ exportQuestion: null });
              resolve(go);
            },
          },
        });
      }),
    openDialog: (request) => set({ dialog: request }),
    closeDialog: () => set({ dialog: null }),
    notify: (kind, text) => {
      // Two toasts within one millisecond would share an id and the second
      // would not restart the timer.
      const previous = get().toast?.id ?? -Infinity;
      set({ toast: { id: Math.max(now(), previous + 1), kind, text } });
    },
    dismissToast: (id) => {
      if (get().toast?.id === id) set({ toast: null });
    },
  }));
}
