import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { testBundle } from './testing/test-bundle';

const source = (file: string) => fileURLToPath(new URL(file, import.meta.url));

// A checked build (scripts/run-sanitised.sh) names the folder of its
// WebAssembly core, which stands in for build/wasm, and the page's own
// output folders, so that the usual build is left as it was.
const coreDir = process.env.TSR_CORE_DIR ? path.resolve(process.env.TSR_CORE_DIR) : source('../build/wasm');
const outDir = process.env.TSR_UI_OUT ?? 'dist';

// The provider's address, contact and VAT number in the legal notice come
// from the distributor of a build (ui/README.md, "Legal provider").
const providerFile = process.env.TSR_LEGAL_PROVIDER ?? source('./legal-provider.json');
const legalProvider: unknown = existsSync(providerFile) ? JSON.parse(readFileSync(providerFile, 'utf8')) : null;

// The host embeds dist/ and serves it from memory under a strict
// Content-Security-Policy: no inline scripts, no data: scripts, hashes for
// every emitted script. The options below keep the build inside that policy.
export default defineConfig({
  base: '/',
  define: { __TSR_LEGAL_PROVIDER__: JSON.stringify(legalProvider) },
  // The entries under testing/ leave dist/ for dist-test/ once written.
  plugins: [react(), testBundle({ root: source('.'), pageTestEntry: source('./testing/page-tests/page-test.ts'), outDir: `${outDir}-test` })],
  resolve: process.env.TSR_CORE_DIR ? { alias: [{ find: /^(?:\.\.\/)+build\/wasm\//, replacement: `${coreDir}/` }] } : {},
  build: {
    outDir,
    emptyOutDir: true,
    // An inlined asset becomes a data: URL, which script-src does not admit.
    assetsInlineLimit: 0,
    // End-to-end tests look up chunk names in dist/.vite/manifest.json.
    manifest: true,
    target: 'es2022',
    rolldownOptions: {
      // The facade and the stitch worker's client are entries of their own,
      // so that the end-to-end tests can import them by manifest name
      // whichever chunks import them.
      input: {
        index: source('./index.html'),
        core: source('./engine/core.ts'),
        'stitch-worker-client': source('./engine/stitch-worker-client.ts'),
        // The test bundle's: the preview harness page and the page-test hook.
        'preview-harness': source('./testing/preview-harness/preview-harness.html'),
        'page-test': source('./testing/page-tests/page-test.ts'),
      },
      preserveEntrySignatures: 'strict',
      output: {
        // The component library and the other libraries each get one shared
        // module, which index.html preloads beside the entry.
        codeSplitting: {
          groups: [
            { name: 'react', test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/, priority: 2 },
            { name: 'vendor', test: /node_modules[\\/]/, priority: 1 },
          ],
        },
      },
    },
  },
  worker: {
    format: 'es',
  },
  server: {
    fs: {
      // The WebAssembly core is built outside ui/, into build/wasm.
      allow: ['.', coreDir],
    },
  },
});
