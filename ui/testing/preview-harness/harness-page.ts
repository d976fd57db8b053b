// The page preview-harness.html: the stitch preview over the sample design,
// with playback, stepping, the statistics and density heat, for the
// end-to-end tests and the window screenshots. It is a page of the test
// bundle, which only the test host and the preview window embed. The page
// address picks the language and theme ("?lang=de&theme=light").
import '../../messages/i18n';
import '../../app/app.css';
import { type Locale, isSupportedLocale, setLocale } from '../../messages/i18n';
import sampleText from '../../e2e/fixtures/preview-sample.tsr?raw';
import * as harness from './harness';
import { mountPreviewSample } from './sample-view';

const params = new URLSearchParams(location.search);
const lang = params.get('lang');
if (isSupportedLocale(lang)) setLocale(lang as Locale);
document.documentElement.dataset.theme = params.get('theme') === 'light' ? 'light' : 'dark';

Object.assign(globalThis, { __preview: harness });

const root = document.getElementById('root');
if (root && params.get('sample') === 'canvas') {
  void import('./canvas-sample').then(async ({ mountCanvasSample }) => {
    const { default: canvasText } = await import('../../e2e/fixtures/canvas-sample.tsr?raw');
    Object.assign(globalThis, { __canvasSample: await mountCanvasSample(root, canvasText) });
    document.documentElement.dataset.canvasSample = 'ready';
    requestAnimationFrame(() => requestAnimationFrame(() => console.info('Tessaryn: preview sample drawn')));
  });
} else if (root && params.get('sample') !== 'none') {
  void mountPreviewSample(root, sampleText).then(
    (view) => {
      Object.assign(globalThis, { __previewSample: view });
      if (params.get('look') === 'thread') view.setThreadLook(true);
      if (params.get('heat') === '1') view.setHeat(true);
      document.documentElement.dataset.previewSample = 'ready';
      // The screenshot script waits for this line in the web view's console.
      requestAnimationFrame(() => requestAnimationFrame(() => console.info('Tessaryn: preview sample drawn')));
    },
    (error: unknown) => {
      document.documentElement.dataset.previewSample = 'failed';
      document.documentElement.dataset.previewSampleError = error instanceof Error ? error.message : String(error);
    },
  );
}
