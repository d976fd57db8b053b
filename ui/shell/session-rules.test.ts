import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { type StoreApi, createStore } from 'zustand/vanilla';
import { installSessionRules, keyBelongsToField } from './session-rules';

const session = () => {
  const store = createStore<{ active: boolean; close(): void }>()((set) => ({ active: false, close: () => set({ active: false }) }));
  return store;
};

let sessions: { linear: ReturnType<typeof session>; spread: ReturnType<typeof session> };
let dialog: StoreApi<{ open: boolean }>;
let keeps: { modal: boolean; pad: boolean };
let remove: () => void;

beforeEach(() => {
  (globalThis as { window?: EventTarget }).window = new EventTarget();
  sessions = { linear: session(), spread: session() };
  dialog = createStore<{ open: boolean }>()(() => ({ open: false }));
  keeps = { modal: false, pad: false };
  remove = installSessionRules(
    sessions,
    { subscribe: (l) => dialog.subscribe(l), isOpen: () => dialog.getState().open, close: () => dialog.setState({ open: false }) },
    { modalOpen: () => keeps.modal, padHolds: () => keeps.pad },
  );
});
afterEach(() => delete (globalThis as { window?: EventTarget }).window);

const escape = () => window.dispatchEvent(Object.assign(new Event('keydown'), { key: 'Escape' }));
const active = () => [sessions.linear.getState().active, sessions.spread.getState().active];

describe('the sessions over the canvas', () => {
  it('end when a dialog opens and when the window goes', () => {
    sessions.linear.setState({ active: true });
    dialog.setState({ open: true });
    expect(active()).toEqual([false, false]);
    sessions.spread.setState({ active: true });
    remove();
    expect(active()).toEqual([false, false]);
  });

  it('Escape ends both and closes the dialog, unless a modal or the number pad holds it', () => {
    sessions.spread.setState({ active: true });
    keeps.modal = true;
    escape();
    expect(active()).toEqual([false, true]);
    keeps.modal = false;
    keeps.pad = true;
    escape();
    expect(active()).toEqual([false, true]);
    keeps.pad = false;
    escape();
    expect(active()).toEqual([false, false]);
  });

  it.each([
    ['a text input', { tagName: 'INPUT', type: 'text' }, true],
    ['a range slider', { tagName: 'INPUT', type: 'range' }, false],
    ['a select', { tagName: 'SELECT' }, true],
    ['editable text', { tagName: 'DIV', isContentEditable: true }, true],
    ['a button', { tagName: 'BUTTON' }, false],
    ['nothing', null, false],
  ])('Escape typed into %s belongs to it: %s', (_name, target, kept) => {
    expect(keyBelongsToField(target as EventTarget | null)).toBe(kept);
  });
});
