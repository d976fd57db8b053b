/**
 * The web view's own context menu (Back, Forward, Reload…) belongs to a
 * browser, not to this window: every context-menu event that reaches the
 * window has its default cancelled. The canvas opens its own menu from the
 * same event before it bubbles here.
 */
export function blockPageMenu(target: Pick<Window, 'addEventListener' | 'removeEventListener'> = window): () => void {
  const cancel = (event: Event) => event.preventDefault();
  target.addEventListener('contextmenu', cancel);
  return () => target.removeEventListener('contextmenu', cancel);
}
