import { describe, expect, it } from 'vitest';
import { type FrameSource, type SceneLayer, type Viewport, createSceneScheduler } from './scene';

// Animation frames that run only when the test says so.
class ManualFrames implements FrameSource {
  private next = 1;
  readonly queued = new Map<number, () => void>();
  request(callback: () => void): number {
    this.queued.set(this.next, callback);
    return this.next++;
  }
  cancel(handle: number): void {
    this.queued.delete(handle);
  }
  runFrame(): void {
    const callbacks = [...this.queued.values()];
    this.queued.clear();
    for (const callback of callbacks) callback();
  }
}

const staticContext = { name: 'static' } as unknown as CanvasRenderingContext2D;
const interactiveContext = { name: 'interactive' } as unknown as CanvasRenderingContext2D;

function setUp() {
  const frames = new ManualFrames();
  const drawn: string[] = [];
  const state = { records: 'r1', overlay: 'o1', view: { scale: 2, tx: 10, ty: 20 } as Viewport };
  const scene = createSceneScheduler<string, string>({
    staticContext,
    interactiveContext,
    drawStatic: (ctx, records, view) => {
      expect(ctx).toBe(staticContext);
      drawn.push(`static ${records} ${view.scale}`);
    },
    drawInteractive: (ctx, overlay, view) => {
      expect(ctx).toBe(interactiveContext);
      drawn.push(`interactive ${overlay} ${view.scale}`);
    },
    read: () => state,
    frames,
  });
  return { frames, drawn, state, scene };
}

describe('scene scheduler', () => {
  it('draws at most once per frame, with the state read when the frame comes', () => {
    const { frames, drawn, state, scene } = setUp();
    scene.invalidate('static');
    scene.invalidate('interactive');
    state.overlay = 'o2';
    scene.invalidate('interactive');
    state.records = 'r2';
    state.view = { scale: 3, tx: 0, ty: 0 };
    expect(frames.queued.size).toBe(1);
    expect(drawn).toEqual([]);

    frames.runFrame();
    expect(drawn).toEqual(['static r2 3', 'interactive o2 3']);
    frames.runFrame();
    expect(drawn).toHaveLength(2);
  });

  it.each<[string, SceneLayer[], string[]]>([
    ['a pointer move leaves the design alone', ['interactive'], ['interactive o1 2']],
    ['a commit leaves the overlay alone', ['static'], ['static r1 2']],
    ['nothing asked, nothing drawn', [], []],
  ])('%s', (_, layers, expected) => {
    const { frames, drawn, scene } = setUp();
    for (const layer of layers) scene.invalidate(layer);
    frames.runFrame();
    expect(drawn).toEqual(expected);
  });

  it('gives a request made while drawing, or after a drawing that threw, the next frame', () => {
    const frames = new ManualFrames();
    let calls = 0;
    const scene = createSceneScheduler<null, null>({
      staticContext,
      interactiveContext,
      drawStatic: () => {
        calls++;
        if (calls === 1) scene.invalidate('static');
        if (calls === 2) throw new Error('lost context');
      },
      drawInteractive: () => {},
      read: () => ({ records: null, overlay: null, view: { scale: 1, tx: 0, ty: 0 } }),
      frames,
    });
    scene.invalidate('static');
    frames.runFrame();
    expect(calls).toBe(1);
    expect(() => frames.runFrame()).toThrow('lost context');
    scene.invalidate('static');
    frames.runFrame();
    expect(calls).toBe(3);
  });

  it('cancels the pending frame on dispose and ignores later requests', () => {
    const { frames, drawn, scene } = setUp();
    scene.invalidate('static');
    scene.dispose();
    expect(frames.queued.size).toBe(0);
    scene.invalidate('interactive');
    frames.runFrame();
    expect(drawn).toEqual([]);
  });
});
