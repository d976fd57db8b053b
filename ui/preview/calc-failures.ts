// Failed calculations per tab and area ("preview", "canvas", "check", …):
// whether one failed, its message key and its diagnostic, kept under
// "<tab id>|<area>". A report that changes nothing leaves the store alone,
// so a driver that reports every run does not wake the panel.
import { createStore } from 'zustand/vanilla';
import type { Diagnostic } from '../model/plan';

export interface RevealRequest {
  readonly tabId: string;
  readonly objectId: string;
  readonly sequence: number;
}

export interface CalcFailureFields {
  readonly failed: ReadonlySet<string>;
  readonly messages: Readonly<Record<string, string>>;
  readonly diagnostics: Readonly<Record<string, Diagnostic>>;
  readonly reveal: RevealRequest | null;
  readonly retryCount: number;
}

export interface CalcFailureActions {
  reportCalcFailure(scope: string, tabId: string, failed: boolean, error?: unknown): void;
  retryCalculations(): void;
  pruneCalcFailures(openTabIds: readonly string[]): void;
  requestReveal(tabId: string, objectId: string): void;
}

export type CalcFailureState = CalcFailureFields & CalcFailureActions;

export const STAGE_OF_SCOPE: Readonly<Record<string, string>> = {
  canvas: 'canvas',
  heat: 'density',
  'preview-heat': 'density',
  check: 'check',
  counts: 'counts',
  preview: 'stitch-plan',
  footprints: 'footprints',
  export: 'export',
};

function errorParts(error: unknown): { diagnostic: Diagnostic; messageKey: string | undefined } {
  const value = (error ?? {}) as { diagnostic?: Diagnostic; messageKey?: string; message?: string };
  const diagnostic = value.diagnostic ?? {};
  return { diagnostic, messageKey: diagnostic.messageKey ?? value.messageKey };
}

const without = <T>(record: Readonly<Record<string, T>>, key: string) => {
  const { [key]: _dropped, ...rest } = record;
  return rest;
};

export function createCalcFailureStore() {
  return createStore<CalcFailureState>()((set, get) => ({
    failed: new Set(),
    messages: {},
    diagnostics: {},
    reveal: null,
    retryCount: 0,
    reportCalcFailure(scope, tabId, failed, error) {
      const key = `${tabId}|${scope}`;
      const state = get();
      if (!failed) {
        if (!state.failed.has(key) && !(key in state.messages) && !(key in state.diagnostics)) return;
        const next = new Set(state.failed);
        next.delete(key);
        set({ failed: next, messages: without(state.messages, key), diagnostics: without(state.diagnostics, key) });
        return;
      }
      const { diagnostic, messageKey } = errorParts(error);
      const sameDiagnostic = JSON.stringify(state.diagnostics[key]) === JSON.stringify(diagnostic);
      if (state.failed.has(key) && state.messages[key] === messageKey && sameDiagnostic) return;
      const messages = messageKey === undefined ? without(state.messages, key) : { ...state.messages, [key]: messageKey };
      set({ failed: new Set(state.failed).add(key), messages, diagnostics: { ...state.diagnostics, [key]: diagnostic } });
    },
    retryCalculations() {
      set({ failed: new Set(), messages: {}, diagnostics: {}, retryCount: get().retryCount + 1 });
    },
    pruneCalcFailures(openTabIds) {
      const open = new Set(openTabIds);
      const keep = (key: string) => open.has(key.slice(0, key.lastIndexOf('|')));
      const state = get();
      const filter = <T>(record: Readonly<Record<string, T>>) => Object.fromEntries(Object.entries(record).filter(([k]) => keep(k)));
      const reveal = state.reveal && !open.has(state.reveal.tabId) ? null : state.reveal;
      set({ failed: new Set([...state.failed].filter(keep)), messages: filter(state.messages), diagnostics: filter(state.diagnostics), reveal });
    },
    requestReveal(tabId, objectId) {
      set({ reveal: { tabId, objectId, sequence: (get().reveal?.sequence ?? 0) + 1 } });
    },
  }));
}

export type CalcFailureStore = ReturnType<typeof createCalcFailureStore>;

/** The failures recorded for one tab, one per object, stage and message key. */
export function failuresOfTab(state: CalcFailureFields, tabId: string): { diagnostic: Diagnostic; messageKey?: string; stage?: string }[] {
  const seen = new Set<string>();
  const entries: { diagnostic: Diagnostic; messageKey?: string; stage?: string }[] = [];
  for (const key of state.failed) {
    const bar = key.lastIndexOf('|');
    if (key.slice(0, bar) !== tabId) continue;
    const diagnostic = state.diagnostics[key] ?? {};
    const stage = diagnostic.stage ?? STAGE_OF_SCOPE[key.slice(bar + 1)];
    const messageKey = state.messages[key];
    const id = `${diagnostic.objectId ?? ''}\u0000${stage ?? ''}\u0000${messageKey ?? ''}`;
    if (seen.has(id)) continue;
    seen.add(id);
    entries.push({ diagnostic, ...(messageKey ? { messageKey } : {}), ...(stage ? { stage } : {}) });
  }
  return entries;
}
