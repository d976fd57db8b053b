// A tab switch that takes a moment: the window shows "loading" first, gives
// the browser two frames to draw it, switches, and clears it two frames
// after. A newer switch takes over from one still waiting.
//
//   const switcher = createTabSwitcher({ needsWait, busy, frame });
//   switcher.run(tab, () => activateTab(roads, tab));

/** The work-busy name of a heavy tab switch. */
export const LOAD_BUSY = 'load';
const FRAMES_AROUND_SWITCH = 2;

export interface TabSwitchDeps<T> {
  /** Whether showing this tab is heavy enough to warn first. */
  readonly needsWait: (tab: T) => boolean;
  readonly busy: { get(): string | null; set(name: string | null): void };
  /** Resolves on the next animation frame. */
  readonly frame: () => Promise<void>;
}

export interface TabSwitcher<T> {
  /** Switches now, or after the loading notice has been drawn; resolves once done or superseded. */
  run(tab: T, switchNow: () => void): Promise<void>;
}

export function createTabSwitcher<T>(deps: TabSwitchDeps<T>): TabSwitcher<T> {
  let latest = 0;
  const frames = async (n: number) => {
    for (let i = 0; i < n; i += 1) await deps.frame();
  };
  return {
    async run(tab, switchNow) {
      const mine = ++latest;
      if (!deps.needsWait(tab)) return switchNow();
      deps.busy.set(LOAD_BUSY);
      await frames(FRAMES_AROUND_SWITCH);
      if (mine !== latest) return;
      switchNow();
      await frames(FRAMES_AROUND_SWITCH);
      if (mine === latest && deps.busy.get() === LOAD_BUSY) deps.busy.set(null);
    },
  };
}

export const animationFrame = (): Promise<void> => new Promise((resolve) => requestAnimationFrame(() => resolve()));
