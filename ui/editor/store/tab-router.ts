// One window's tabs come from more than one store: the editor store's
// designs and the stitch-file store's stitch documents. Each store reports
// its tabs here, so that the limit of open tabs counts them together and
// undo reaches the document in front without the editor store knowing what
// the other documents are. A store beside the designs also gives notice when
// its front tab changes, for parts of the editor that give way to it.
//
//   const tabs = createTabRouter();
//   const editor = createEditorStore(env, { tabs });
//   reportStitchTabs(tabs, stitchFiles);
//   tabs.routeUndo();

/** Undo and redo of the document in front. */
export interface FrontUndo {
  undo(): void;
  redo(): void;
}

/** What a store of tabs tells the router. */
export interface TabSource {
  /** Its open tabs. */
  count(): number;
  /** Its front document's undo while one of its tabs is in front, else null. */
  front(): FrontUndo | null;
}

export interface TabRouter {
  /** A store of documents beside the designs: its front tab, while in front, takes undo before the design. */
  report(source: TabSource): void;
  /** The designs' store, asked after every other store. */
  reportDesigns(source: TabSource): void;
  /** Tabs open in every reporting store. */
  openTabCount(): number;
  /** Tabs open beside the designs. */
  otherTabCount(): number;
  routeUndo(): void;
  routeRedo(): void;
  /** A tab beside the designs is in front. */
  otherTabInFront(): boolean;
  /** A store beside the designs tells the router its front tab changed. */
  noticeFront(): void;
  /** Calls `listener` on every notice of the front tab; returns what ends the listening. */
  onFrontNotice(listener: () => void): () => void;
}

export function createTabRouter(): TabRouter {
  const others: TabSource[] = [];
  let designs: TabSource | null = null;
  const front = (): FrontUndo | null => {
    for (const source of others) {
      const undo = source.front();
      if (undo) return undo;
    }
    return designs?.front() ?? null;
  };
  const otherTabCount = () => others.reduce((sum, source) => sum + source.count(), 0);
  const listeners = new Set<() => void>();
  return {
    report: (source) => void others.push(source),
    reportDesigns: (source) => {
      designs = source;
    },
    openTabCount: () => (designs?.count() ?? 0) + otherTabCount(),
    otherTabCount,
    routeUndo: () => front()?.undo(),
    routeRedo: () => front()?.redo(),
    otherTabInFront: () => others.some((source) => source.front() !== null),
    noticeFront: () => {
      for (const listener of [...listeners]) listener();
    },
    onFrontNotice: (listener) => {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    },
  };
}
