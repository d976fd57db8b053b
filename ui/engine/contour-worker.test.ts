import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Path } from '../model/path';
import { ContourPreviewClient, type ContourEnvironment } from './contour-client';
import { serveContourWorker } from './contour-jobs';
import { type Core, loadCoreFromModule } from './core';
import { channelWorker } from './stitch-testing';
import { compileCoreWasm } from './testing';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromModule(await compileCoreWasm());
});

const ports: MessagePort[] = [];
const clients: ContourPreviewClient[] = [];
afterEach(() => {
  for (const client of clients.splice(0)) client.dispose();
  for (const port of ports.splice(0)) port.close();
});

const ring = (x: number, y: number, w: number, h: number) => ({
  closed: true,
  anchors: [
    [x, y],
    [x + w, y],
    [x + w, y + h],
    [x, y + h],
  ].map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })),
});
const donut: Path = { subpaths: [ring(0, 0, 20, 20), ring(6, 6, 8, 8)] };
const twoSquares: Path[] = [{ subpaths: [ring(0, 0, 10, 10)] }, { subpaths: [ring(13, 0, 10, 10)] }];

const through: Record<string, () => ContourEnvironment> = {
  worker: () => ({
    inWindow: true,
    core: async () => core,
    module: compileCoreWasm,
    createWorker: () => channelWorker((endpoint) => serveContourWorker(endpoint, loadCoreFromModule), ports),
  }),
  inline: () => ({ inWindow: false, core: async () => core, module: compileCoreWasm, createWorker: () => undefined }),
};

describe.each(Object.keys(through))('the contour preview %s', (road) => {
  const client = () => {
    const made = new ContourPreviewClient(through[road]!());
    clients.push(made);
    return made;
  };

  it('answers the contour core computes, keeping its source between requests', async () => {
    const contour = client();
    const first = await contour.request({ sourceKey: 'donut', paths: [donut], distance: 4, smoothing: 0, quality: 'preview' });
    expect(first).toEqual({ id: 1, sourceKey: 'donut', ok: true, path: core.contourPath(core.contourSource([donut]), 4, 0, true) });
    // Holes are never part of a contour.
    expect(first.ok && first.path!.subpaths).toHaveLength(1);
    const again = await contour.request({ sourceKey: 'donut', distance: 6, smoothing: 5, quality: 'final' });
    expect(again).toMatchObject({ id: 2, ok: true, path: core.contourPath(core.contourSource([donut]), 6, 5, false) });
  });

  it('merges shapes closer than twice the distance, and answers null when nothing remains', async () => {
    const contour = client();
    const rings = async (distance: number) => {
      const reply = await contour.request({ sourceKey: 'two', paths: twoSquares, distance, smoothing: 0, quality: 'final' });
      return reply.ok ? (reply.path?.subpaths.length ?? 0) : -1;
    };
    expect([await rings(2), await rings(1)]).toEqual([1, 2]);
    const speck: Path = { subpaths: [ring(0, 0, 0.2, 0.2)] };
    expect(await contour.request({ sourceKey: 'speck', paths: [speck], distance: 0.5, smoothing: 0, quality: 'final' })).toMatchObject({ ok: true, path: null });
  });

  it('fails a new source key without paths and stays usable', async () => {
    const contour = client();
    const replies = await Promise.all([
      contour.request({ sourceKey: 'none', distance: 4, smoothing: 0, quality: 'preview' }),
      contour.request({ sourceKey: 'donut', paths: [donut], distance: 4, smoothing: 0, quality: 'preview' }),
      contour.request({ sourceKey: 'other', distance: 4, smoothing: 0, quality: 'preview' }),
    ]);
    expect(replies.map((reply) => [reply.id, reply.ok])).toEqual([
      [1, false],
      [2, true],
      [3, false],
    ]);
  });
});

it('answers every open request with ok false once the worker fails, and later ones at once', async () => {
  const worker = channelWorker((endpoint) => serveContourWorker(endpoint, loadCoreFromModule), ports, { posted: (m) => (m as { id?: number }).id === undefined });
  const contour = new ContourPreviewClient({ inWindow: true, core: async () => core, module: compileCoreWasm, createWorker: () => worker });
  clients.push(contour);
  const open = contour.request({ sourceKey: 'donut', paths: [donut], distance: 4, smoothing: 0, quality: 'preview' });
  await new Promise((resolve) => setTimeout(resolve, 0));
  worker.fail();
  expect(await open).toEqual({ id: 1, sourceKey: 'donut', ok: false });
  expect(await contour.request({ sourceKey: 'donut', distance: 4, smoothing: 0, quality: 'preview' })).toMatchObject({ ok: false });
});
