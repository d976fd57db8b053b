// The moment window "main" first shows its editor, and whether it brought
// the last session back. The window's own code does not wait for it; a page
// that adds a script beside the entry (the test host's) learns of the start
// here, without the entry having to know that script.
export interface EditorStart {
  readonly restored: boolean;
}

let settle: (start: EditorStart) => void = () => {};

export const editorStarted: Promise<EditorStart> = new Promise((resolve) => {
  settle = resolve;
});

/** Called by the window once its editor stands; a later start (after a retry) changes nothing. */
export function announceEditorStarted(restored: boolean): void {
  settle({ restored });
}
