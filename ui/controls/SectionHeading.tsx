import { type ReactNode, createContext, useContext } from 'react';
import { InfoDot } from './InfoDot';

/** Which sections are folded, and the fold switch; the window keeps them across sessions. */
export interface SectionFolds {
  readonly collapsed: ReadonlySet<string>;
  toggle(id: string): void;
}

// A heading drawn outside a window (a test's lone panel) shows every section open.
const ALL_OPEN: SectionFolds = { collapsed: new Set(), toggle: () => {} };

/** The window's folds, handed down by the shell: the controls sit below the window's stores. */
export const SectionFoldContext = createContext<SectionFolds>(ALL_OPEN);

export interface SectionHeadingProps {
  id: string;
  children: ReactNode;
  info?: string;
}

/** A collapsible section's heading. */
export function SectionHeading({ id, children, info }: SectionHeadingProps) {
  const folds = useContext(SectionFoldContext);
  const collapsed = folds.collapsed.has(id);
  return (
    <h3 className={info ? 'section-heading panel-head-info' : 'section-heading'}>
      <button type="button" className="section-toggle" aria-expanded={!collapsed} onClick={() => folds.toggle(id)}>
        <span className="section-caret" aria-hidden="true">
          ▾
        </span>
        {children}
      </button>
      {info && <InfoDot text={info} label={typeof children === 'string' ? children : undefined} />}
    </h3>
  );
}

/** Whether the section under a heading shows its content. */
export function useSectionOpen(id: string): boolean {
  return !useContext(SectionFoldContext).collapsed.has(id);
}
