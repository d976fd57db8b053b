// The key tests the actions share.

/** Ctrl (Cmd on a Mac) with the letter, never with Alt; Shift as asked. */
export function withCommand(event: KeyboardEvent, letter: string, shift: 'shift' | 'noShift' = 'noShift'): boolean {
  return (
    (event.ctrlKey || event.metaKey) &&
    !event.altKey &&
    event.shiftKey === (shift === 'shift') &&
    event.key.toLowerCase() === letter
  );
}

/** One of the keys without Ctrl, Cmd or Alt; letters in either case. */
export function plainKey(event: KeyboardEvent, ...keys: string[]): boolean {
  if (event.ctrlKey || event.metaKey || event.altKey) return false;
  return keys.includes(event.key.length === 1 ? event.key.toLowerCase() : event.key);
}

/** As plainKey, and not a key held down repeating. */
export function plainKeyOnce(event: KeyboardEvent, ...keys: string[]): boolean {
  return !event.repeat && plainKey(event, ...keys);
}
