import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';

// The host embeds dist/ and serves it from memory under a strict
// Content-Security-Policy: no inline scripts, no data: scripts, hashes for
// every emitted script. The options below keep the build inside that policy.
export default defineConfig({
  base: '/',
  plugins: [react()],
  build: {
    outDir: 'dist',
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
        index: fileURLToPath(new URL('./index.html', import.meta.url)),
        core: fileURLToPath(new URL('./engine/core.ts', import.meta.url)),
        'preview-harness': fileURLToPath(new URL('./preview-harness.html', import.meta.url)),
        'stitch-worker-client': fileURLToPath(new URL('./engine/stitch-worker-client.ts', import.meta.url)),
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
      allow: ['.', fileURLToPath(new URL('../build/wasm', import.meta.url))],
    },
  },
});
