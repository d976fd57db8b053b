// Two guards of the editor root: keyboard shortcuts rest while a start-up
// screen, a dialog or a colour picker is up (the actions' keyboard road asks
// `shortcutsBlocked`), and the browser asks before leaving the page while a
// tab holds unsaved changes.
//
//   setUnsavedChangesSource(() => tabs.some((tab) => tab.dirty));

const BLOCKING_CLASSES = ['startup-screen', 'modal-backdrop', 'colorpick'];

/** True while an element that takes the keyboard for itself is in the document. */
export function shortcutsBlocked(doc: Document = document): boolean {
  return BLOCKING_CLASSES.some((name) => doc.getElementsByClassName(name).length > 0);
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
