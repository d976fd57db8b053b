import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, normalize, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

// The interface's folders from the bottom up; README.md says what each holds.
// A file may import its own folder and any folder of a lower layer; folders
// that share a layer may import each other.
const LAYERS: readonly (readonly string[])[] = [
  ['model', 'messages'],
  ['host'],
  ['engine'],
  ['fonts'],
  ['editor'],
  ['stitch-files'],
  ['preview'],
  ['controls'],
  ['view'],
  ['window'],
  ['documents', 'machine-export', 'import', 'handoff', 'worksheets', 'films'],
  ['actions'],
  ['tools'],
  ['canvas'],
  ['panels', 'help'],
  ['shell'],
  ['app'],
];

// Test scaffolding drives the product from outside and may import anything.
const TEST_FOLDERS = new Set(['e2e', 'bench', 'testing']);
const TEST_FILE = /(\.test\.tsx?|\.bench\.ts|(^|\/)testing\.tsx?)$/;

// Imports that still run upward, each written `from -> to` (files relative to
// ui/, without extension) with the reason it stays. Keep this list short and
// shrinking: an entry here is a debt, not a permission.
const KNOWN_UPWARD: ReadonlyMap<string, string> = new Map<string, string>([]);

const UI = dirname(fileURLToPath(import.meta.url));

function productFiles(folder: string): string[] {
  const out: string[] = [];
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) {
      if (entry.name !== 'node_modules' && entry.name !== 'dist' && !TEST_FOLDERS.has(entry.name)) out.push(...productFiles(path));
    } else if (/\.tsx?$/.test(entry.name) && !TEST_FILE.test(entry.name) && folder !== UI) {
      out.push(path);
    }
  }
  return out;
}

const layerOf = new Map<string, number>(LAYERS.flatMap((folders, layer) => folders.map((f) => [f, layer] as const)));

function topFolder(relPath: string): string {
  return relPath.split(sep)[0] ?? '';
}

function withoutExtension(relPath: string): string {
  return relPath.split(sep).join('/').replace(/\?.*$/, '').replace(/\.(tsx?|css|json)$/, '');
}

/** Every relative specifier a file imports, re-exports or loads lazily, type-only ones included. */
function specifiers(source: string): string[] {
  return ts
    .preProcessFile(source, true, true)
    .importedFiles.map((f) => f.fileName)
    .filter((name) => name.startsWith('.'));
}

interface Edge {
  readonly from: string;
  readonly to: string;
  readonly problem: 'upward' | 'unlayered';
}

function layerBreaches(): Edge[] {
  const breaches: Edge[] = [];
  for (const file of productFiles(UI)) {
    const from = relative(UI, file);
    const fromLayer = layerOf.get(topFolder(from));
    for (const spec of specifiers(readFileSync(file, 'utf8'))) {
      const to = normalize(join(dirname(from), spec));
      // The WebAssembly build lives outside ui/ and sits below everything.
      if (to.startsWith('..')) continue;
      const toFolder = topFolder(to);
      if (toFolder === topFolder(from)) continue;
      const toLayer = layerOf.get(toFolder);
      const edge = { from: withoutExtension(from), to: withoutExtension(to) };
      if (fromLayer === undefined || toLayer === undefined) breaches.push({ ...edge, problem: 'unlayered' });
      else if (toLayer > fromLayer) breaches.push({ ...edge, problem: 'upward' });
    }
  }
  return breaches;
}

const render = (e: Edge): string => `${e.from} -> ${e.to}`;

describe('layers of the interface', () => {
  const breaches = layerBreaches();

  it('imports only downward, or lists the edge with its reason', () => {
    const unexplained = breaches.filter((e) => !KNOWN_UPWARD.has(render(e))).map((e) => `${e.problem}: ${render(e)}`);
    expect(unexplained).toEqual([]);
  });

  it('lists no exception that has since been mended', () => {
    const present = new Set(breaches.map(render));
    expect([...KNOWN_UPWARD.keys()].filter((edge) => !present.has(edge))).toEqual([]);
  });

  it('sees imports of every form', () => {
    const source = [
      "import { a } from '../model/a';",
      "import type { B } from '../engine/b';",
      "export { c } from './c';",
      "export * from '../host/d';",
      "const e = await import('../shell/e');",
      "import '../app/style.css';",
      "import { f } from 'react';",
    ].join('\n');
    expect(specifiers(source)).toEqual(['../model/a', '../engine/b', './c', '../host/d', '../shell/e', '../app/style.css']);
  });
});
