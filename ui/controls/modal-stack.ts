// The open modals, bottom first. Only the topmost one answers keys, so Escape
// over two open dialogs closes one.
const stack: object[] = [];

export function pushModal(token: object): void {
  stack.push(token);
}

export function removeModal(token: object): void {
  const index = stack.indexOf(token);
  if (index >= 0) stack.splice(index, 1);
}

export function isTopModal(token: object): boolean {
  return stack.length > 0 && stack[stack.length - 1] === token;
}

export function openModalCount(): number {
  return stack.length;
}

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'textarea:not([disabled])',
  'select:not([disabled])',
  '[tabindex]',
].join(',');
const TEXT_ENTRY = 'input:not([disabled]):not([type="hidden"]):not([type="checkbox"]):not([type="radio"]):not([type="button"]):not([type="submit"]):not([type="range"]):not([type="color"]):not([type="file"]), textarea:not([disabled]), select:not([disabled])';

function isVisible(element: HTMLElement): boolean {
  return element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
}

/** What Tab moves through inside `root`: visible, enabled and not taken out of the order. */
export function focusableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.tabIndex >= 0 && isVisible(element));
}

/** Where a modal puts the focus when it opens: the first text entry, else the first focusable, else itself. */
export function initialFocusTarget(root: HTMLElement, touchFirst: boolean): HTMLElement {
  if (touchFirst) return root;
  const entry = [...root.querySelectorAll<HTMLElement>(TEXT_ENTRY)].find((element) => element.tabIndex >= 0 && isVisible(element));
  return entry ?? focusableIn(root)[0] ?? root;
}

/** The element Tab (or Shift+Tab) moves to, cycling inside `root`; null when nothing there takes focus. */
export function nextInCycle(root: HTMLElement, current: Element | null, backwards: boolean): HTMLElement | null {
  const items = focusableIn(root);
  if (items.length === 0) return null;
  const index = current instanceof HTMLElement ? items.indexOf(current) : -1;
  const next = backwards ? (index <= 0 ? items.length - 1 : index - 1) : index < 0 || index === items.length - 1 ? 0 : index + 1;
  return items[next] ?? null;
}

export interface ModalKeyOptions {
  dismissible: boolean;
  closeDisabled: boolean;
  onClose: () => void;
}

/** A key press as the modal `token` answers it: only the topmost modal reacts. */
export function handleModalKey(token: object, dialog: HTMLElement, event: KeyboardEvent, options: ModalKeyOptions): void {
  if (!isTopModal(token)) return;
  if (event.key === 'Escape') {
    event.stopPropagation();
    if (options.dismissible && !options.closeDisabled) options.onClose();
  } else if (event.key === 'Tab') {
    event.preventDefault();
    const inside = dialog.contains(document.activeElement) ? document.activeElement : null;
    nextInCycle(dialog, inside, event.shiftKey)?.focus();
  }
}
