// The test bundle: one build makes the window's page and the pages and
// scenarios only tests load, so that both share the same chunks and a test
// script works on the very stores the window's code uses. Once the build is
// written, every file that only the test entries reach moves from dist/ to
// dist-test/; the program embeds dist/, the test programs dist/ with
// dist-test/ laid over it. The test pages (HTML entries under testing/) land
// at the top of dist-test/, and dist-test/index.html is the window's page
// with the page-test hook's script beside its entry.
//
//   plugins: [react(), testBundle({ root, pageTestEntry, outDir: 'dist-test' })]
import fs from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

export interface TestBundleOptions {
  /** The interface's folder (Vite's root). */
  readonly root: string;
  /** The hook's entry module, whose script dist-test/index.html adds. */
  readonly pageTestEntry: string;
  /** Where the test bundle goes, relative to the root. */
  readonly outDir: string;
}

interface BuiltFile {
  readonly type: 'chunk' | 'asset';
  readonly fileName: string;
  readonly isEntry?: boolean;
  readonly facadeModuleId?: string | null;
  readonly imports?: readonly string[];
  readonly dynamicImports?: readonly string[];
  readonly viteMetadata?: { importedCss: Set<string>; importedAssets: Set<string> };
}

const TEXT_FILE = /\.(m?js|css|html)$/;

/** Every file reached from `roots` through imports, dynamic imports, stylesheets and assets. */
function reached(bundle: Record<string, BuiltFile>, roots: readonly string[]): Set<string> {
  const seen = new Set<string>();
  const pending = [...roots];
  while (pending.length) {
    const name = pending.pop()!;
    if (seen.has(name)) continue;
    seen.add(name);
    const file = bundle[name];
    if (!file || file.type !== 'chunk') continue;
    pending.push(...(file.imports ?? []), ...(file.dynamicImports ?? []));
    pending.push(...(file.viteMetadata?.importedCss ?? []), ...(file.viteMetadata?.importedAssets ?? []));
  }
  return seen;
}

export function testBundle(options: TestBundleOptions): Plugin {
  const testSources = path.join(options.root, 'testing') + path.sep;
  const isTestSource = (id: string | null | undefined) => !!id && id.startsWith(testSources);
  return {
    name: 'tessaryn-test-bundle',
    apply: 'build',
    enforce: 'post',
    writeBundle(output, bundle) {
      const dist = output.dir!;
      const testDist = path.resolve(options.root, options.outDir);
      const files = bundle as unknown as Record<string, BuiltFile>;
      const all = Object.values(files);
      // HTML pages are assets named after their path; their entry chunk names the page as its facade.
      const isTestPage = (file: BuiltFile) => file.fileName.endsWith('.html') && file.fileName.startsWith('testing/');
      const isTestEntry = (file: BuiltFile) => file.type === 'chunk' && !!file.isEntry && isTestSource(file.facadeModuleId);
      const isProductRoot = (file: BuiltFile) =>
        file.type === 'chunk' ? !!file.isEntry && !isTestEntry(file) : file.fileName.endsWith('.html') && !isTestPage(file);
      const product = reached(files, all.filter(isProductRoot).map((f) => f.fileName));
      const tests = reached(files, all.filter((f) => isTestEntry(f) || isTestPage(f)).map((f) => f.fileName));
      const testOnly = [...tests].filter((name) => !product.has(name) && files[name]);

      fs.rmSync(testDist, { recursive: true, force: true });
      for (const name of testOnly) {
        const target = path.join(testDist, isTestPage(files[name]!) ? path.basename(name) : name);
        fs.mkdirSync(path.dirname(target), { recursive: true });
        fs.renameSync(path.join(dist, name), target);
      }
      fs.rmSync(path.join(dist, 'testing'), { recursive: true, force: true });

      // A product file that names a moved one would fail in the program only, never in a test.
      const movedNames = testOnly.map((name) => path.basename(name));
      for (const name of Object.keys(files)) {
        if (!TEXT_FILE.test(name) || testOnly.includes(name)) continue;
        const text = fs.readFileSync(path.join(dist, name), 'utf8');
        const named = movedNames.find((moved) => text.includes(moved));
        if (named) throw new Error(`test bundle: ${name} of the program names ${named}, which only the tests load`);
      }

      const hook = all.find((f) => f.type === 'chunk' && f.facadeModuleId === path.resolve(options.pageTestEntry));
      if (!hook) throw new Error(`test bundle: no chunk for the page-test entry ${options.pageTestEntry}`);
      const page = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
      const script = `<script type="module" crossorigin src="/${hook.fileName}"></script>\n  </head>`;
      fs.writeFileSync(path.join(testDist, 'index.html'), page.replace('</head>', script));

      splitManifest(dist, testDist, new Set(testOnly));
    },
  };
}

// Each bundle's manifest lists its own files, so a test that looks a chunk up by name finds it where it is served from.
function splitManifest(dist: string, testDist: string, testOnly: ReadonlySet<string>): void {
  const file = path.join(dist, '.vite', 'manifest.json');
  if (!fs.existsSync(file)) return;
  const manifest = JSON.parse(fs.readFileSync(file, 'utf8')) as Record<string, { file: string }>;
  const entries = Object.entries(manifest);
  const [tests, product] = [entries.filter(([, e]) => testOnly.has(e.file)), entries.filter(([, e]) => !testOnly.has(e.file))];
  fs.writeFileSync(file, JSON.stringify(Object.fromEntries(product), null, 2));
  fs.mkdirSync(path.join(testDist, '.vite'), { recursive: true });
  fs.writeFileSync(path.join(testDist, '.vite', 'manifest.json'), JSON.stringify(Object.fromEntries(tests), null, 2));
}
