import type { ReactNode } from 'react';

/** The main window's frame; the editor will fill it. Until then it holds only its menu bar. */
export function WindowFrame({ children }: { children?: ReactNode }) {
  return (
    <div className="app-shell">
      <nav className="window-bar">{children}</nav>
    </div>
  );
}
