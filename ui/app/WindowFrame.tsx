import type { ReactNode } from 'react';

/** The main window's frame: its menu bar above the editor's area. */
export function WindowFrame({ children, body }: { children?: ReactNode; body?: ReactNode }) {
  return (
    <div className="app-shell window-frame">
      <nav className="window-bar">{children}</nav>
      {body}
    </div>
  );
}
