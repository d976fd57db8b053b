// Where the list stands: its scroll position outlives the panel being
// closed, for the run; opening it shows the selected row, and locating
// opens the first selected object's group and scrolls it into view, also
// when the canvas asks the list to show an object of this tab.
import { type RefObject, useEffect, useLayoutEffect } from 'react';
import type { DesignObject } from '../../model/project';
import type { RevealRequest } from '../../preview/calc-failures';
import { toggleCollapsedGroup } from './list-storage';

let savedScroll = 0;

export interface ListScrollSetup {
  readonly list: RefObject<HTMLDivElement | null>;
  readonly objects: readonly DesignObject[];
  /** Object ids in the order the rows show them. */
  readonly visual: readonly string[];
  readonly selected: ReadonlySet<string>;
  readonly collapsed: ReadonlySet<string>;
  readonly setCollapsed: (collapsed: ReadonlySet<string>) => void;
  readonly reveal: RevealRequest | null;
  readonly tabId: string;
}

/** Answers the list's locate: bring the first selected object into view. */
export function useListScroll({ list, objects, visual, selected, collapsed, setCollapsed, reveal, tabId }: ListScrollSetup) {
  const locate = () => {
    const first = visual.find((id) => selected.has(id));
    if (!first) return;
    const groupId = objects.find((o) => o.id === first)?.groupId;
    if (groupId !== undefined && collapsed.has(groupId)) setCollapsed(toggleCollapsedGroup(localStorage, collapsed, groupId));
    requestAnimationFrame(() => list.current?.querySelector(`[data-object-id="${CSS.escape(first)}"]`)?.scrollIntoView({ block: 'nearest' }));
  };

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    element.scrollTop = savedScroll;
    element.querySelector('.objlist-row.is-selected')?.scrollIntoView({ block: 'nearest' });
    return () => {
      savedScroll = element.scrollTop;
    };
  }, []);

  useEffect(() => {
    if (reveal && reveal.tabId === tabId) locate();
    // Only a new request moves the list, not every change of what locate reads.
  }, [reveal?.sequence]);

  return locate;
}
