import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { NOTICES_FILE, interfacePackages, missingNotices, noticeHeading } from '../../scripts/third-party-notices.mjs';

const UI = path.resolve(__dirname, '..');
const notices = readFileSync(NOTICES_FILE, 'utf8');
const names = (list: { name: string }[]) => list.map((c) => c.name);

// The page's own source files: what the production build bundles from. Test
// scaffolding (testing.ts, helpers that import the test runner) is left out.
function productSources(dir = UI): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(dir, entry.name);
    if (entry.isDirectory()) return ['node_modules', 'dist', 'dist-test', 'e2e', 'bench', 'testing'].includes(entry.name) ? [] : productSources(file);
    if (!/\.tsx?$/.test(entry.name) || /\.(test|bench)\.tsx?$|^testing\.ts$|^vite.*config|^vitest/.test(entry.name)) return [];
    return /from 'vitest'/.test(readFileSync(file, 'utf8')) ? [] : [file];
  });
}

describe('the third-party notices', () => {
  const packages = interfacePackages(UI);

  it('hold a notice with licence text for every package bundled into the interface', () => {
    expect(names(packages)).toEqual(expect.arrayContaining(['react', 'react-dom', 'scheduler', 'zustand']));
    expect(names(missingNotices(packages, notices))).toEqual([]);
    for (const c of packages as { name: string; text: string }[]) expect(c.text, c.name).toMatch(/copyright/i);
  });

  it('name a package whose notice was removed, or whose version changed', () => {
    const react = packages.find((c) => c.name === 'react')!;
    const without = notices.replace(noticeHeading(react), '### something else');
    expect(names(missingNotices(packages, without))).toEqual(['react']);
    expect(names(missingNotices([{ ...react, version: '0.0.1' }], notices))).toEqual(['react']);
  });

  it('cover every outside module the page imports: none is bundled from outside the production dependencies', () => {
    const bundled = new Set(names(packages));
    const imported = new Set<string>();
    for (const file of productSources()) {
      for (const m of readFileSync(file, 'utf8').matchAll(/(?:^|\n)\s*(?:import|export)[^'"\n]*?from\s+['"]([^'"./][^'"]*)['"]|import\(\s*['"]([^'"./][^'"]*)['"]\s*\)/g)) {
        const spec = m[1] ?? m[2]!;
        if (spec.startsWith('node:') || spec.startsWith('virtual:')) continue;
        imported.add(spec.startsWith('@') ? spec.split('/').slice(0, 2).join('/') : spec.split('/')[0]!);
      }
    }
    expect([...imported].filter((name) => !bundled.has(name))).toEqual([]);
  });
});
