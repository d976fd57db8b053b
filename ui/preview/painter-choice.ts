/**
 * Which painter draws the stitch picture: WebGL2 on a real graphics chip,
 * the 2D thread painter where WebGL2 is only a software rasteriser. A
 * software WebGL2 costs seconds per picture and must be read back in one
 * piece, while the 2D painter draws in slices the page can spread over
 * frames. The choice can be forced per window with the view key
 * `hemforge.stitchPainter` ('webgl' or '2d'), for tests and for a machine
 * that reports its chip wrongly.
 *
 *   if (choosePainter(probeWebgl(), storedPainter()) === 'webgl') ...
 */

export type Painter = 'webgl' | '2d';

/** What the page's WebGL2 says about itself; `renderer` is null without WebGL2. */
export interface WebglProbe {
  readonly renderer: string | null;
}

export const PAINTER_KEY = 'hemforge.stitchPainter';

// The names software rasterisers give in the unmasked renderer string.
const SOFTWARE_RENDERERS = /swiftshader|llvmpipe|softpipe|software|basic render driver|microsoft basic/i;

export const isSoftwareRenderer = (renderer: string) => SOFTWARE_RENDERERS.test(renderer);

/** The painter for the page: a forced one if WebGL2 allows it, else WebGL2 unless it is software. */
export function choosePainter(probe: WebglProbe, forced: Painter | null): Painter {
  if (probe.renderer === null) return '2d';
  if (forced) return forced;
  return isSoftwareRenderer(probe.renderer) ? '2d' : 'webgl';
}

/** The painter forced in this window's storage, or null. */
export function storedPainter(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): Painter | null {
  try {
    const value = storage?.getItem(PAINTER_KEY);
    return value === 'webgl' || value === '2d' ? value : null;
  } catch {
    return null;
  }
}

/** Asks a WebGL2 context for its renderer: the unmasked name where the page may read it. */
export function probeWebgl(make: () => HTMLCanvasElement = () => document.createElement('canvas')): WebglProbe {
  try {
    const gl = make().getContext('webgl2');
    if (!gl) return { renderer: null };
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) ?? '');
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return { renderer };
  } catch {
    return { renderer: null };
  }
}
