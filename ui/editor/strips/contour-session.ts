// The appliqué contour tool's session: while it is open, the outline around
// the selection at the chosen margin is asked of two contour workers, a
// quick preview as the margin or rounding changes and a final outline a
// moment later; "Create" adds it as a patch at the bottom of the object
// list. A tab change ends the session; a changed selection asks anew.
//
//   const contour = createContourSession({ editor });
//   contour.getState().start();
//   contour.getState().setDistance(6);
//   const outcome = contour.getState().apply();   // { status: 'ok' } once ready
import { type StoreApi, createStore } from 'zustand/vanilla';
import { ContourPreviewClient } from '../../engine/contour-client';
import type { ContourReply, ContourRequest } from '../../engine/contour-jobs';
import { identityNumber } from '../../engine/identity';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { EditorStore } from '../store/editor-store';

export const CONTOUR_DISTANCE = { min: 0.5, max: 30, initial: 4, step: 0.1 } as const;
export const CONTOUR_SMOOTHING = { min: 0, max: 10, initial: 4, step: 1 } as const;
export const PREVIEW_DELAY_MS = 100;
export const FINAL_DELAY_MS = 150;

export type ContourStatus = 'idle' | 'pending' | 'ready' | 'empty' | 'failed';

export interface ContourSessionState {
  readonly active: boolean;
  readonly sessionId: number;
  readonly distance: number;
  readonly smoothing: number;
  readonly path: Path | null;
  readonly status: ContourStatus;
  start(): void;
  stop(): void;
  setDistance(value: number): void;
  setSmoothing(value: number): void;
  retry(): void;
  apply(): { readonly status: 'ok' | 'empty' | 'noChange' };
}

export type ContourSession = StoreApi<ContourSessionState>;

/** What a slot's worker must answer: one reply per request, ok false when it failed. */
export interface ContourWorkerLike {
  request(request: Omit<ContourRequest, 'id'>): Promise<ContourReply>;
  dispose(): void;
}

export interface ContourDeps {
  readonly editor: EditorStore;
  /** A new worker for a slot; the page's contour worker unless a test gives its own. */
  readonly worker?: () => ContourWorkerLike;
  /** The other sessions over the canvas, which this one gives way to. */
  readonly others?: readonly StoreApi<{ readonly active: boolean }>[];
}

interface Source {
  readonly key: string;
  readonly objects: readonly DesignObject[];
}

/** The selected objects of the design, guides left out when anything else is selected. */
export function contourSource(objects: readonly DesignObject[], selection: readonly string[]): Source {
  const picked = new Set(selection);
  const selected = objects.filter((o) => picked.has(o.id));
  const stitched = selected.filter((o) => o.params.mode !== 'none');
  const used = stitched.length > 0 ? stitched : selected;
  return { key: JSON.stringify(used.map((o) => [o.id, identityNumber(o.path), o.params.mode])), objects: used };
}

const clamp = (value: number, range: { readonly min: number; readonly max: number }) => Math.min(range.max, Math.max(range.min, value));

interface Asked {
  readonly id: number;
  readonly key: string;
  readonly request: Omit<ContourRequest, 'id' | 'paths'>;
  readonly paths: readonly Path[];
}

/** One worker that answers one request at a time and keeps only the newest waiting one. */
class Slot {
  private worker: ContourWorkerLike | null = null;
  private heldKey: string | null = null;
  private running = false;
  private waiting: Asked | null = null;
  private generation = 0;

  constructor(
    private readonly make: () => ContourWorkerLike,
    private readonly answered: (asked: Asked, reply: ContourReply, slot: Slot) => void,
  ) {}

  send(asked: Asked) {
    this.waiting = asked;
    if (!this.running) this.next();
  }

  /** Ends the worker; what waits goes to the next one. */
  restart() {
    this.worker?.dispose();
    this.worker = null;
    this.heldKey = null;
    this.running = false;
    this.generation++;
    if (this.waiting) this.next();
  }

  end() {
    this.waiting = null;
    this.restart();
  }

  private next() {
    const asked = this.waiting;
    if (!asked) return;
    this.waiting = null;
    this.worker ??= this.make();
    const withPaths = this.heldKey !== asked.key;
    this.heldKey = asked.key;
    this.running = true;
    const generation = this.generation;
    void this.worker.request({ ...asked.request, ...(withPaths ? { paths: asked.paths } : {}) }).then((reply) => {
      // A reply of an ended worker counts for nothing.
      if (generation !== this.generation) return;
      this.running = false;
      this.answered(asked, reply, this);
      if (generation === this.generation) this.next();
    });
  }
}

export function createContourSession(deps: ContourDeps): ContourSession {
  const { editor } = deps;
  const make = deps.worker ?? (() => new ContourPreviewClient());
  let tabId = '';
  let source: Source = { key: '', objects: [] };
  let latestId = 0;
  let shownId = 0;
  let finalFor = 0;
  let previewTimer: ReturnType<typeof setTimeout> | undefined;
  let finalTimer: ReturnType<typeof setTimeout> | undefined;
  let unsubscribe: (() => void)[] = [];
  const otherActive = () => (deps.others ?? []).some((other) => other.getState().active);

  const store = createStore<ContourSessionState>()((set, get) => {
    const answered = (asked: Asked, reply: ContourReply, slot: Slot) => {
      if (!get().active) return;
      const latest = asked.id === latestId;
      const current = asked.key === source.key;
      if (!reply.ok) {
        if (latest) return fail();
        return slot.restart();
      }
      if (asked.request.quality === 'preview') {
        if (current && asked.id > shownId && reply.path) {
          shownId = asked.id;
          set({ path: reply.path });
        }
        if (latest) {
          const sessionId = get().sessionId;
          finalTimer = setTimeout(() => {
            if (get().sessionId !== sessionId || latestId !== asked.id || selectionSource().key !== asked.key) return;
            finals.send({ ...asked, request: { ...asked.request, quality: 'final' } });
          }, FINAL_DELAY_MS);
        }
        return;
      }
      if (latest && current) {
        finalFor = reply.path ? asked.id : 0;
        shownId = asked.id;
        set({ path: reply.path, status: reply.path ? 'ready' : 'empty' });
      }
    };
    const previews = new Slot(make, answered);
    const finals = new Slot(make, answered);

    const selectionSource = () => {
      const state = editor.getState();
      return contourSource(state.project.objects, state.selection);
    };
    const clearTimers = () => {
      clearTimeout(previewTimer);
      clearTimeout(finalTimer);
    };
    const fail = () => {
      clearTimers();
      previews.end();
      finals.end();
      set({ status: 'failed' });
    };

    const request = (atOnce: boolean) => {
      if (!get().active) return;
      const next = selectionSource();
      latestId++;
      finalFor = 0;
      clearTimers();
      if (next.key !== source.key) {
        shownId = latestId - 1;
        set({ path: null });
      }
      source = next;
      const paths = next.objects.map((o) => o.path);
      if (paths.length === 0) return set({ status: 'empty' });
      set({ status: 'pending' });
      const { distance, smoothing } = get();
      const asked: Asked = { id: latestId, key: next.key, request: { sourceKey: next.key, distance, smoothing, quality: 'preview' }, paths };
      if (atOnce) previews.send(asked);
      else previewTimer = setTimeout(() => previews.send(asked), PREVIEW_DELAY_MS);
    };

    const stop = () => {
      clearTimers();
      previews.end();
      finals.end();
      for (const off of unsubscribe) off();
      unsubscribe = [];
      set({ active: false, path: null, status: 'idle' });
    };

    const follow = () => {
      unsubscribe.push(
        editor.subscribe((state) => {
          if (!get().active) return;
          if (state.activeTabId !== tabId) return stop();
          if (selectionSource().key !== source.key) request(true);
        }),
      );
      for (const other of deps.others ?? []) {
        unsubscribe.push(other.subscribe((state) => state.active && get().active && stop()));
      }
    };

    const setNumber = (field: 'distance' | 'smoothing', value: number, range: { readonly min: number; readonly max: number }) => {
      if (!Number.isFinite(value)) return;
      const clamped = clamp(value, range);
      if (clamped === get()[field]) return;
      set({ [field]: clamped } as Pick<ContourSessionState, typeof field>);
      request(true);
    };

    return {
      active: false,
      sessionId: 0,
      distance: CONTOUR_DISTANCE.initial,
      smoothing: CONTOUR_SMOOTHING.initial,
      path: null,
      status: 'idle',

      start() {
        if (get().active) stop();
        if (otherActive()) return;
        tabId = editor.getState().activeTabId;
        source = { key: '', objects: [] };
        set({
          active: true,
          sessionId: get().sessionId + 1,
          distance: CONTOUR_DISTANCE.initial,
          smoothing: CONTOUR_SMOOTHING.initial,
          path: null,
          status: 'idle',
        });
        follow();
        request(true);
      },

      stop,
      setDistance: (value) => setNumber('distance', value, CONTOUR_DISTANCE),
      setSmoothing: (value) => setNumber('smoothing', value, CONTOUR_SMOOTHING),

      retry() {
        previews.end();
        finals.end();
        request(true);
      },

      apply() {
        const state = get();
        if (!state.active) return { status: 'noChange' };
        const editorState = editor.getState();
        if (editorState.activeTabId !== tabId || otherActive()) {
          stop();
          return { status: 'noChange' };
        }
        if (selectionSource().key !== source.key) {
          request(true);
          return { status: 'noChange' };
        }
        if (state.status === 'empty') return { status: 'empty' };
        if (state.status !== 'ready' || finalFor !== latestId || !state.path) return { status: 'noChange' };
        const path = state.path;
        stop();
        return editor.getState().addPatchFromContour(path).status === 'ok' ? { status: 'ok' } : { status: 'empty' };
      },
    };
  });
  return store;
}

const sessions = new WeakMap<EditorStore, ContourSession>();

/** The window's one contour session over this editor; `others` count when it is made. */
export function contourSessionFor(editor: EditorStore, others?: ContourDeps['others']): ContourSession {
  let session = sessions.get(editor);
  if (!session) {
    session = createContourSession({ editor, ...(others ? { others } : {}) });
    sessions.set(editor, session);
  }
  return session;
}
