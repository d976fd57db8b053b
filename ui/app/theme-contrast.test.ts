import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Every toast and notice reads at a contrast of at least 4.5:1 (WCAG AA for
// body text) in both themes, computed from the style sheets themselves: the
// theme variables, and each kind's text over its background layers over
// what lies behind it.
const UI = join(dirname(fileURLToPath(import.meta.url)), '..');
const MIN_CONTRAST = 4.5;

type Rgba = readonly [number, number, number, number];

interface Kind {
  readonly name: string;
  readonly sheet: string;
  /** The rules that style it, later ones over earlier ones. */
  readonly rules: readonly string[];
  /** Its text colour when no rule sets one (inherited from the window). */
  readonly inherited: string;
  /** What may lie behind it: a toast floats over the canvas, whose colour is the design's. */
  readonly over: readonly string[];
}

const ANYTHING = ['#000000', '#ffffff', 'var(--bg)'];

const KINDS: readonly Kind[] = [
  { name: 'ok toast', sheet: 'controls/controls.css', rules: ['.toast', '.toast-ok'], inherited: 'var(--text)', over: ANYTHING },
  { name: 'error toast', sheet: 'controls/controls.css', rules: ['.toast', '.toast-err'], inherited: 'var(--text)', over: ANYTHING },
  { name: 'update notice', sheet: 'app/app.css', rules: ['.desktop-update-notice'], inherited: 'var(--text)', over: ANYTHING },
  { name: 'status bar warning', sheet: 'shell/shell.css', rules: ['.status-warn'], inherited: 'var(--text)', over: ['var(--bg-panel)'] },
  { name: 'dialog alert', sheet: 'panels/dialogs.css', rules: ['.dialog-alert'], inherited: 'var(--text)', over: ['var(--bg-panel)'] },
  { name: 'dialog warning', sheet: 'panels/dialogs.css', rules: ['.dialog-alert', '.dialog-alert.is-warning'], inherited: 'var(--text)', over: ['var(--bg-panel)'] },
  { name: 'preview stop notice', sheet: 'panels/PreviewPanel/preview-panel.css', rules: ['.preview-stop'], inherited: 'var(--text)', over: ['var(--bg-panel)'] },
  { name: 'preview colour toast', sheet: 'panels/PreviewPanel/preview-panel.css', rules: ['.preview-color-toast'], inherited: 'var(--text)', over: ANYTHING },
  { name: 'canvas banner', sheet: 'canvas/editor-canvas.css', rules: ['.ss-pick-banner'], inherited: 'var(--text)', over: ANYTHING },
  { name: 'canvas banner error', sheet: 'canvas/editor-canvas.css', rules: ['.ss-pick-banner', '.ss-pick-banner.is-error'], inherited: 'var(--text)', over: ANYTHING },
  { name: 'calculation failure panel', sheet: 'canvas/editor-canvas.css', rules: ['.ss-failure-panel'], inherited: 'var(--text)', over: ANYTHING },
  { name: 'work-busy notice', sheet: 'shell/shell.css', rules: ['.work-busy'], inherited: 'var(--text)', over: ANYTHING },
  { name: 'export activity', sheet: 'machine-export/export-activity.css', rules: ['.export-activity'], inherited: 'var(--text)', over: ANYTHING },
];

const stripComments = (css: string) => css.replace(/\/\*[\s\S]*?\*\//g, '');

/** Declarations of the rules whose selector list holds exactly `selector`, later ones winning. */
function declarations(css: string, selector: string): Map<string, string> {
  const out = new Map<string, string>();
  for (const [, selectors, body] of stripComments(css).matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    if (!selectors!.split(',').some((s) => s.trim() === selector)) continue;
    for (const declaration of body!.split(';')) {
      const at = declaration.indexOf(':');
      if (at > 0) out.set(declaration.slice(0, at).trim(), declaration.slice(at + 1).trim());
    }
  }
  return out;
}

const THEME = readFileSync(join(UI, 'app/theme.css'), 'utf8');
const THEMES: Record<string, Map<string, string>> = {
  dark: declarations(THEME, ':root'),
  light: new Map([...declarations(THEME, ':root'), ...declarations(THEME, ":root[data-theme='light']")]),
};

function resolve(value: string, vars: Map<string, string>): string {
  return value.replace(/var\((--[\w-]+)\)/g, (_, name: string) => {
    const found = vars.get(name);
    if (found === undefined) throw new Error(`no theme variable ${name}`);
    return resolve(found, vars);
  });
}

function colour(text: string): Rgba {
  const t = text.trim().toLowerCase();
  const hex = /^#([0-9a-f]{3,8})$/.exec(t)?.[1];
  if (hex) {
    const full = hex.length <= 4 ? [...hex].map((c) => c + c).join('') : hex;
    const [r, g, b, a = 255] = full.match(/../g)!.map((h) => parseInt(h, 16));
    return [r!, g!, b!, a / 255];
  }
  const fn = /^rgba?\(([^)]*)\)$/.exec(t)?.[1];
  if (fn) {
    const [r, g, b, a = 1] = fn.split(/[\s,/]+/).filter(Boolean).map(Number);
    return [r!, g!, b!, a];
  }
  throw new Error(`not a colour: ${text}`);
}

// Top-level comma split, so that "rgba(…)" and gradients stay whole.
function layers(value: string): string[] {
  const out: string[] = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < value.length; i++) {
    if (value[i] === '(') depth++;
    else if (value[i] === ')') depth--;
    else if (value[i] === ',' && depth === 0) {
      out.push(value.slice(start, i).trim());
      start = i + 1;
    }
  }
  out.push(value.slice(start).trim());
  return out;
}

/** A background layer's one colour: a plain colour or a gradient of one colour throughout. */
function layerColour(layer: string): Rgba {
  const gradient = /^linear-gradient\((.*)\)$/.exec(layer)?.[1];
  if (!gradient) return colour(layer);
  const stops = layers(gradient).map(colour);
  if (stops.some((s) => s.join() !== stops[0]!.join())) throw new Error(`a background that changes colour: ${layer}`);
  return stops[0]!;
}

const over = (top: Rgba, below: Rgba): Rgba => {
  const a = top[3];
  return [0, 1, 2].map((i) => top[i]! * a + below[i]! * (1 - a)).concat(1) as unknown as Rgba;
};

function luminance([r, g, b]: Rgba): number {
  const channel = (c: number) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

function contrast(a: Rgba, b: Rgba): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi! + 0.05) / (lo! + 0.05);
}

/** The kind's text and background as the window paints them over `behind`. */
function painted(kind: Kind, vars: Map<string, string>, behind: string): { text: Rgba; background: Rgba } {
  const css = readFileSync(join(UI, kind.sheet), 'utf8');
  const merged = new Map(kind.rules.flatMap((rule) => [...declarations(css, rule)]));
  const backdrop = colour(resolve(behind, vars));
  const background = layers(resolve(merged.get('background') ?? 'transparent', vars))
    .filter((layer) => layer !== 'transparent')
    .reverse()
    .reduce((below, layer) => over(layerColour(layer), below), backdrop);
  const text = over(colour(resolve(merged.get('color') ?? kind.inherited, vars)), background);
  return { text, background };
}

describe('the colour arithmetic', () => {
  it.each([
    ['#000', '#fff', 21],
    ['#777777', '#ffffff', 4.48],
    ['rgba(0, 0, 0, 0.5)', '#ffffff', 3.98],
  ])('%s on %s has a contrast of %d', (text, background, expected) => {
    const bg = colour(background);
    expect(contrast(over(colour(text), bg), bg)).toBeCloseTo(expected, 1);
  });
});

describe.each(Object.keys(THEMES))('in the %s theme', (theme) => {
  it.each(KINDS.flatMap((kind) => kind.over.map((behind) => [kind.name, behind, kind] as const)))('the %s over %s reads at 4.5:1', (_, behind, kind) => {
    const { text, background } = painted(kind, THEMES[theme]!, behind);
    expect(contrast(text, background)).toBeGreaterThanOrEqual(MIN_CONTRAST);
  });
});
