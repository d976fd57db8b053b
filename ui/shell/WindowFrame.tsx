/** The main window's frame; the editor will fill it. */
export function WindowFrame() {
  return <div className="app-shell" />;
}
