// What the window does whenever its tabs change: the active tab's caches stop
// being trimmable, closed tabs' plans, pictures and failure marks go, and a
// switch of the active tab empties core's preview caches, which hold one
// design's runs at a time.
import { pageMemoryBudget } from '../engine/cache/memory-budget';
import { pagePlanSlots } from '../preview/page-plan-slots';
import type { ShellContext } from '../window/shell-context';

export interface TabUpkeep {
  activate(tab: string): void;
  retain(openTabs: readonly string[]): void;
  clearPreviewCaches(): void;
}

export function pageTabUpkeep(core: ShellContext['core'], failures: ShellContext['failures']): TabUpkeep {
  return {
    activate: (tab) => pageMemoryBudget().activate(tab),
    retain: (openTabs) => {
      pagePlanSlots(core).retainTabs(openTabs);
      pageMemoryBudget().retain(openTabs);
      failures.getState().pruneCalcFailures(openTabs);
    },
    clearPreviewCaches: () => core.clearPreviewCaches(),
  };
}

/** Runs the upkeep now and on every later change; answers the unsubscribe. */
export function installTabUpkeep({ editor, stitchFiles }: Pick<ShellContext, 'editor' | 'stitchFiles'>, upkeep: TabUpkeep): () => void {
  let lastTabs = '';
  let lastActive: string | null = null;
  const check = () => {
    const design = editor.getState();
    const files = stitchFiles.getState();
    const open = [...design.tabs, ...files.tabs];
    const active = files.activeId ?? design.activeTabId;
    const tabs = open.join('\n');
    if (tabs === lastTabs && active === lastActive) return;
    const switched = lastActive !== null && active !== lastActive;
    lastTabs = tabs;
    lastActive = active;
    upkeep.activate(active);
    upkeep.retain(open);
    if (switched) upkeep.clearPreviewCaches();
  };
  check();
  const stops = [editor.subscribe(check), stitchFiles.subscribe(check)];
  return () => stops.forEach((stop) => stop());
}
