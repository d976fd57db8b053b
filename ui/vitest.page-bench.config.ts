import { defineConfig } from 'vitest/config';

// Interface timings in Debian's chromium against the test host, like the
// end-to-end suite: `npx vitest run --config vitest.page-bench.config.ts`.
// They print figures and check nothing.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['bench/**/*.page-bench.ts'],
    globalSetup: ['e2e/global-setup.ts'],
    testTimeout: 600_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
