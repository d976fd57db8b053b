// A test-only hook of the page. It stays off unless the page was started
// for a test: the test host's browser, or the program started with the
// debug variable TESSARYN_PAGE_TEST, sets `__TSR_PAGE_TEST__` before any
// script runs. Nothing a user can reach turns it on. Then the page hands
// its documents to the test as `__tsrPage` and runs the named scenario.
declare global {
  interface Window {
    __TSR_PAGE_TEST__?: unknown;
  }
}

/** Called once the window's documents are back. */
export function installPageTest(restored: boolean): void {
  const scenario = typeof window === 'undefined' ? undefined : window.__TSR_PAGE_TEST__;
  if (typeof scenario !== 'string') return;
  void import('./page-test-scenarios').then((scenarios) => scenarios.runPageTest(scenario, restored));
}
