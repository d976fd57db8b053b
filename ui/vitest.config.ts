import { defineConfig, mergeConfig } from 'vitest/config';
import viteConfig from './vite.config.ts';

export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      environment: 'node',
      include: ['**/*.test.ts', '**/*.test.tsx'],
      exclude: ['node_modules/**', 'dist/**', 'e2e/**'],
      // Several suites import the page's modules afresh in each test, the
      // whole message catalogue with them; on a loaded machine one such
      // import can take longer than the default five seconds.
      testTimeout: 30_000,
      hookTimeout: 30_000,
    },
  }),
);
