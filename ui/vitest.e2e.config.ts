import { defineConfig } from 'vitest/config';

// End-to-end: Debian's chromium against the test host, which serves the
// embedded page and the real dispatcher over loopback.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['e2e/**/*.e2e.test.ts'],
    globalSetup: ['e2e/global-setup.ts'],
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    // Polls wait for the page and the host; on a loaded machine one second
    // (the default) is too short for a page that is still starting.
    expect: { poll: { timeout: 10_000 } },
  },
});
