// The editor's commit of commit.bench.ts on the real page in chromium: the
// same design (276 plain fill rings and one source on an axis of count 12,
// 300 objects in all), the same edits through the page's editor store, and
// the time of each commit with what the page's core took of it by
// operation (the facade's method, wire included), so that the page's road
// and the Node bench's can be set side by side.
import { it } from 'vitest';
import { openBenchPage } from './bench-page';

const COMMITS = 40;

it('a commit on 300 objects with 24 symmetric copies, in the page', async () => {
  const { browser, page } = await openBenchPage();
  const figures = await page.evaluate(async (commits) => {
    const { documents } = window.__tsrPage!;
    const core = documents.core as unknown as Record<string, (...args: unknown[]) => unknown>;
    const byOperation = new Map<string, { ms: number; calls: number }>();
    for (const name of Object.keys(core)) {
      const method = core[name];
      if (typeof method !== 'function') continue;
      core[name] = (...args: unknown[]) => {
        const start = performance.now();
        try {
          return method(...args);
        } finally {
          const entry = byOperation.get(name) ?? { ms: 0, calls: 0 };
          entry.ms += performance.now() - start;
          entry.calls++;
          byOperation.set(name, entry);
        }
      };
    }
    const editor = documents.editor;
    const ring = (cx: number, cy: number, r: number) => ({
      subpaths: [{
        closed: true,
        anchors: Array.from({ length: 12 }, (_, k) => {
          const a = (k / 12) * 2 * Math.PI;
          const p = { x: cx + r * Math.cos(a), y: cy + r * Math.sin(a) };
          return { p, hIn: null, hOut: { x: p.x - 0.3 * Math.sin(a), y: p.y + 0.3 * Math.cos(a) }, smooth: false };
        }),
      }],
    });
    const project = editor.getState().project;
    const fill = documents.core.defaultStitchParams('fill');
    const colorId = project.palette[0]!.id;
    const object = (id: string, path: unknown) => ({ id, name: id, path, colorId, params: fill, visible: true, locked: false });
    const plain = Array.from({ length: 276 }, (_, i) => object(`o${i}`, ring(-60 + (i % 24) * 5, -60 + Math.floor(i / 24) * 5, 2)));
    const axis = { id: 'axis', name: 'Axis', center: { x: 0, y: 0 }, angleDeg: 90, count: 12, visible: true, locked: false };
    const design = { ...project, objects: [...plain, object('source', ring(20, 8, 3))], symmetryAxes: { axis } };
    editor.getState().loadProject(documents.core.linkSymmetry(design as never, 'axis', ['source']));
    const frame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
    await frame();
    await frame();

    const timed = async (edit: (k: number) => void) => {
      byOperation.clear();
      const spans: number[] = [];
      for (let k = 0; k < commits; k++) {
        const start = performance.now();
        edit(k);
        spans.push(performance.now() - start);
        // The page paints between commits, as it does between a person's edits.
        await frame();
      }
      spans.sort((p, q) => p - q);
      const operations = [...byOperation]
        .sort((p, q) => q[1].ms - p[1].ms)
        .slice(0, 8)
        .map(([name, e]) => `${name} ${(e.ms / commits).toFixed(2)} ms (${(e.calls / commits).toFixed(1)})`);
      return {
        meanMs: spans.reduce((s, x) => s + x, 0) / spans.length,
        medianMs: spans[Math.floor(spans.length / 2)]!,
        fastestMs: spans[0]!,
        coreByOperationPerCommit: operations,
      };
    };
    const s = () => editor.getState();
    return {
      objects: s().project.objects.length,
      source: await timed((k) => s().setObjectPath('source', ring(20 + (k % 7) * 0.1, 8, 3) as never)),
      plain: await timed((k) => s().setObjectPath('o150', ring(10 + (k % 7) * 0.1, 10, 2) as never)),
    };
  }, COMMITS);
  console.log(JSON.stringify(figures, null, 2));
  await browser.close();
});
