// A canvas for unit tests that records what is drawn on it: the calls of its
// 2D context by name, so a test can count strokes and segment ends.

export interface FakeCanvas {
  width: number;
  height: number;
  readonly calls: string[];
  getContext(kind: '2d'): CanvasRenderingContext2D;
}

export function fakeCanvas(width = 1, height = 1): FakeCanvas {
  const calls: string[] = [];
  const state: Record<string | symbol, unknown> = {};
  const ctx = new Proxy(state, {
    get(target, key) {
      if (key in target) return target[key];
      if (key === 'createImageData') return (w: number, h: number) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) });
      return (...args: unknown[]) => {
        calls.push(String(key));
        void args;
      };
    },
    set(target, key, value) {
      target[key] = value;
      return true;
    },
  }) as unknown as CanvasRenderingContext2D;
  return { width, height, calls, getContext: () => ctx };
}
