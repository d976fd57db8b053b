import type { ReactNode } from 'react';
import { useStore } from 'zustand';
import { type ViewState, pageViewStore } from '../editor/view-store';
import { InfoDot } from './InfoDot';

export interface SectionHeadingProps {
  id: string;
  children: ReactNode;
  info?: string;
}

const useView = <T,>(select: (state: ViewState) => T): T => useStore(pageViewStore(), select);

/** A collapsible section's heading; which sections are folded is kept across sessions by the view store. */
export function SectionHeading({ id, children, info }: SectionHeadingProps) {
  const collapsed = useView((state) => state.collapsedSections.has(id));
  const toggle = useView((state) => state.toggleSection);
  return (
    <h3 className={info ? 'section-heading panel-head-info' : 'section-heading'}>
      <button type="button" className="section-toggle" aria-expanded={!collapsed} onClick={() => toggle(id)}>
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
  return useView((state) => !state.collapsedSections.has(id));
}
