// The pen's own history of the path under construction: each placed anchor
// is one step that undo takes back while the path exists.
import type { Anchor } from '../../model/path';

export interface PenHistoryState {
  readonly active: boolean;
  readonly past: readonly (readonly Anchor[])[];
  readonly present: { readonly anchors: readonly Anchor[] };
  readonly future: readonly (readonly Anchor[])[];
}

const copyAnchor = (a: Anchor): Anchor => ({
  p: { ...a.p },
  hIn: a.hIn ? { ...a.hIn } : null,
  hOut: a.hOut ? { ...a.hOut } : null,
  smooth: a.smooth,
});
const copyAll = (anchors: readonly Anchor[]) => anchors.map(copyAnchor);

const EMPTY: PenHistoryState = { active: false, past: [], present: { anchors: [] }, future: [] };

export class PenHistory {
  private state: PenHistoryState = EMPTY;

  get anchors(): readonly Anchor[] {
    return this.state.present.anchors;
  }

  get active(): boolean {
    return this.state.active;
  }

  canUndo(): boolean {
    return this.state.past.length > 0;
  }

  canRedo(): boolean {
    return this.state.future.length > 0;
  }

  add(anchor: Anchor): void {
    const { past, present } = this.state;
    this.state = {
      active: true,
      past: [...past, copyAll(present.anchors)],
      present: { anchors: [...copyAll(present.anchors), copyAnchor(anchor)] },
      future: [],
    };
  }

  /** Replaces the present without a step, as a drag reshapes the anchor just placed. */
  update(anchors: readonly Anchor[]): void {
    this.state = { ...this.state, present: { anchors: copyAll(anchors) } };
  }

  undo(): void {
    const { past, present, future } = this.state;
    if (past.length === 0) return;
    this.state = { active: true, past: past.slice(0, -1), present: { anchors: copyAll(past.at(-1)!) }, future: [copyAll(present.anchors), ...future] };
  }

  redo(): void {
    const { past, present, future } = this.state;
    if (future.length === 0) return;
    this.state = { active: true, past: [...past, copyAll(present.anchors)], present: { anchors: copyAll(future[0]!) }, future: future.slice(1) };
  }

  checkpoint(): PenHistoryState {
    return this.state;
  }

  restore(state: PenHistoryState): void {
    this.state = state;
  }

  clear(): void {
    this.state = EMPTY;
  }
}
