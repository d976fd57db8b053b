import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Anchor, Path, Point } from '../model/path';
import { type Core, CoreError, loadCoreDoor, loadCoreFromBytes, loadCoreFromModule } from './core';
import { compileCoreWasm, readCoreWasm } from './testing';

interface GoldenCase {
  readonly name: string;
  readonly path: Path;
  readonly tolerance: number;
  readonly flatten: readonly { readonly closed: boolean; readonly points: readonly [number, number][] }[];
  readonly pathKey: string;
}

// Written by core's native tests; the WebAssembly build must give the same doubles.
const golden = JSON.parse(
  readFileSync(new URL('../../core/tests/data/flatten_cases.json', import.meta.url), 'utf8'),
) as { readonly cases: readonly GoldenCase[] };

const anchor = (p: Point, hOut: Point | null = null): Anchor => ({ p, hIn: null, hOut, smooth: false });
const openPath = (...anchors: Anchor[]): Path => ({ subpaths: [{ closed: false, anchors }] });
const validPath = openPath(anchor({ x: 0, y: 0 }), anchor({ x: 4, y: 3 }));

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('core agrees with the native golden cases', () => {
  it('has cases to compare', () => {
    expect(golden.cases.length).toBeGreaterThan(0);
  });

  // toEqual compares numbers with Object.is, so even -0 against 0 fails.
  it.each(golden.cases)('$name', (c) => {
    const expected = c.flatten.map((line) => ({
      closed: line.closed,
      points: line.points.map(([x, y]) => ({ x, y })),
    }));
    expect(core.flattenPath(c.path, c.tolerance)).toEqual(expected);
    expect(core.pathKey(c.path)).toBe(c.pathKey);
  });
});

describe('invalid paths come back as CoreError', () => {
  const invalid: [string, Path][] = [
    ['a NaN coordinate', openPath(anchor({ x: 0, y: 0 }), anchor({ x: Number.NaN, y: 1 }))],
    ['an infinite handle', openPath(anchor({ x: 0, y: 0 }, { x: Number.POSITIVE_INFINITY, y: 0 }), anchor({ x: 1, y: 1 }))],
    ['subpaths that are not a list', { subpaths: 'none' } as unknown as Path],
    ['an anchor without a point', { subpaths: [{ closed: false, anchors: [{}] }] } as unknown as Path],
  ];

  it.each(invalid)('%s, and the core carries on', (_, path) => {
    for (const call of [() => core.flattenPath(path, 0.1), () => core.pathKey(path)]) {
      let caught: unknown;
      try {
        call();
      } catch (error) {
        caught = error;
      }
      expect(caught).toBeInstanceOf(CoreError);
      expect((caught as CoreError).message).not.toBe('');
      expect((caught as CoreError).stage).not.toBe('');
    }
    expect(core.flattenPath(validPath, 0.1)).toEqual([
      { closed: false, points: [{ x: 0, y: 0 }, { x: 4, y: 3 }] },
    ]);
  });
});

describe('loading', () => {
  it('gives every instance its own memory', async () => {
    const other = await loadCoreFromModule(await compileCoreWasm());
    expect(other).not.toBe(core);
    expect(other.flattenPath(validPath, 0.1)).toEqual(core.flattenPath(validPath, 0.1));
  });

  it.each([
    ['bytes that are not WebAssembly', new Uint8Array([1, 2, 3, 4])],
    // Compiles, but exports nothing the loader expects: start-up must fail, not hang.
    ['an empty module', new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00])],
  ])('rejects %s with a load error', async (_, bytes) => {
    const failure = loadCoreFromBytes(bytes);
    await expect(failure).rejects.toBeInstanceOf(CoreError);
    await expect(failure).rejects.toMatchObject({ stage: 'load' });
  });
});

describe('the door', () => {
  const square = '{"args":[{"rings":{"\\u0000b":0},"points":{"\\u0000b":1},"coords":{"\\u0000b":2}},false]}';
  const squareBuffers = () => [
    Uint32Array.of(1),
    Uint32Array.of(5),
    Float64Array.of(0, 0, 2, 0, 2, 2, 0, 2, 0, 0),
  ];

  it('answers attachments as copies of their own, never views of core\'s memory', async () => {
    const door = await loadCoreDoor(await compileCoreWasm());
    const answer = door.call('unionPackedRegion', square, squareBuffers());
    expect(answer.ok).toBe(true);
    expect(answer.buffers.map((b) => b.constructor.name)).toEqual(['Uint32Array', 'Uint32Array', 'Float64Array']);
    // A view of the heap would stand on the whole memory, megabytes long.
    expect(answer.buffers.map((b) => b.buffer.byteLength)).toEqual([4, 4, 80]);
  });

  it.each<[string, string, string, ArrayBufferView[], string]>([
    ['an unknown operation', 'explode', '{"args":[]}', [], 'unknown operation explode'],
    ['a request that is not JSON', 'unionPackedRegion', '{"args":[', [], ''],
    ['an attachment index past the buffers', 'unionPackedRegion', square, squareBuffers().slice(0, 2),
      'attachment 2 is out of range: the request brought 2'],
    ['a typed array the door does not carry', 'unionPackedRegion', square, [...squareBuffers().slice(0, 2), new Int16Array(4)],
      'attachment 2 is not a Uint8Array, Uint32Array, Float64Array or Float32Array'],
  ])('fails %s with an error of stage "facade", and serves the next call', async (_, name, request, buffers, message) => {
    const door = await loadCoreDoor(await compileCoreWasm());
    const answer = door.call(name, request, buffers);
    expect(answer).toMatchObject({ ok: false, buffers: [] });
    const error = JSON.parse((answer as { error: string }).error) as { message: string; stage: string };
    expect(error.stage).toBe('facade');
    if (message) expect(error.message).toBe(message);
    expect(door.call('unionPackedRegion', square, squareBuffers()).ok).toBe(true);
  });
});
