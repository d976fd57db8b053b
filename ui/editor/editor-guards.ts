// Two guards of the editor root: keyboard shortcuts rest while a start-up
// screen, a dialog or a colour picker is up, and the browser asks before
// leaving the page while a tab holds unsaved changes.
//
//   const stop = installShortcuts([(event) => event.key === 'F1' && openManual()]);
//   setUnsavedChangesSource(() => tabs.some((tab) => tab.dirty));

const BLOCKING_CLASSES = ['startup-screen', 'modal-backdrop', 'colorpick'];

/** True while an element that takes the keyboard for itself is in the document. */
export function shortcutsBlocked(doc: Document = document): boolean {
  return BLOCKING_CLASSES.some((name) => doc.getElementsByClassName(name).length > 0);
}

/** A shortcut answers true when it handled the key. */
export type Shortcut = (event: KeyboardEvent) => boolean;

/** Runs the first shortcut that takes each key press, unless shortcuts are blocked. */
export function installShortcuts(shortcuts: readonly Shortcut[], target: Window = window): () => void {
  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented || shortcutsBlocked(target.document)) return;
    for (const shortcut of shortcuts) {
      if (shortcut(event)) {
        event.preventDefault();
        return;
      }
    }
  };
  target.addEventListener('keydown', onKey);
  return () => target.removeEventListener('keydown', onKey);
}

let unsavedChanges: () => boolean = () => false;

/** The editor's tabs tell the guard whether anything would be lost. */
export function setUnsavedChangesSource(source: () => boolean): void {
  unsavedChanges = source;
}

/** Asks the browser to confirm leaving the page while changes are unsaved. */
export function installLeaveGuard(target: Window = window): () => void {
  const onLeave = (event: BeforeUnloadEvent) => {
    if (!unsavedChanges()) return;
    event.preventDefault();
    // Older engines show their prompt only when returnValue is set.
    event.returnValue = '';
  };
  target.addEventListener('beforeunload', onLeave);
  return () => target.removeEventListener('beforeunload', onLeave);
}
