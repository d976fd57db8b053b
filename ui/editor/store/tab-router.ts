// One window's tabs come from more than one store: the editor store's
// designs and the stitch-file store's stitch documents. Each store reports
// its tabs here, so that the limit of open tabs counts them together and
// undo reaches the document in front without the editor store knowing what
// the other documents are.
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
  return {
    report: (source) => void others.push(source),
    reportDesigns: (source) => {
      designs = source;
    },
    openTabCount: () => (designs?.count() ?? 0) + otherTabCount(),
    otherTabCount,
    routeUndo: () => front()?.undo(),
    routeRedo: () => front()?.redo(),
  };
}
