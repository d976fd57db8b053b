// The page's test hook, an entry of the test bundle: the test host's and
// the preview window's index page load it beside the window's own entry.
// It stays off unless the page was started for a test: the test host's
// browser, or the preview window started with TESSARYN_PAGE_TEST, sets
// `__TSR_PAGE_TEST__` before any script runs. Then, once the editor stands,
// the page hands its documents to the test as `__tsrPage` and runs the
// named scenario.
import { editorStarted } from '../../app/editor-started';

declare global {
  interface Window {
    __TSR_PAGE_TEST__?: unknown;
  }
}

const scenario = window.__TSR_PAGE_TEST__;
if (typeof scenario === 'string') {
  void editorStarted.then(({ restored }) => import('./scenarios').then((scenarios) => scenarios.runPageTest(scenario, restored)));
}
