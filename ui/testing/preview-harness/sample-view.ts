// The sample design in the stitch preview, with a side panel of transport
// buttons, options, statistics and colours: what the harness page shows.
import { formatNumber, translate } from '../../messages/i18n';
import type { StitchPlan } from '../../model/plan';
import type { Project } from '../../model/project';
import { colorRows, statsRows } from '../../panels/PreviewPanel/preview-stats';
import { type PlaybackState, type SpeedFactor, SPEED_FACTORS, advance, initialPlayback, step, togglePlay } from '../../preview/playback';
import { StitchPreview } from '../../preview/stitch-preview';
import { planInstanceBuffers } from '../../preview/instance-buffers';
import { paintInstances } from '../../preview/thread-paint';
import { ThreadRenderer, webgl2Available } from '../../preview/thread-renderer';
import './sample-view.css';

export interface SampleView {
  readonly plan: StitchPlan;
  readonly project: Project;
  readonly preview: StitchPreview;
  state(): PlaybackState;
  play(speed: SpeedFactor): void;
  stepBy(by: -1 | 1): void;
  seek(position: number): void;
  setHeat(on: boolean): void;
  /** Thread look: the plan drawn by the thread renderer (2D painter without WebGL2) over the preview. */
  setThreadLook(on: boolean): void;
  /** "webgl" or "2d": what draws the thread look. */
  readonly threadRenderer: 'webgl' | '2d';
  /** Resolves when playback halts (end or stop). */
  idle(): Promise<PlaybackState>;
}

function el<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, text?: string): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export async function mountPreviewSample(root: HTMLElement, projectText: string): Promise<SampleView> {
  // The facade loads as its own chunk, as on the program's page.
  const core = await import('../../engine/core').then((facade) => facade.loadCore());
  const project = core.parseProject(projectText);
  const plan = core.compileProjectPlan(project, { tieStitches: true });
  const { workerHeatSource } = await import('../../preview/worker-roads');
  const heat = workerHeatSource(core);

  root.replaceChildren();
  const shell = el('div', 'ps-shell');
  const stage = el('div', 'ps-stage');
  const canvas = el('canvas', 'ps-canvas');
  const threadCanvas = el('canvas', 'ps-canvas ss-stitch-canvas');
  stage.append(canvas, threadCanvas);
  const side = el('aside', 'ps-side');
  shell.append(stage, side);
  root.append(shell);

  const preview = new StitchPreview(canvas, { heat });
  const instances = planInstanceBuffers(plan);
  let threadLook = false;
  const glCanvas = document.createElement('canvas');
  let renderer: ThreadRenderer | null = null;
  try {
    renderer = webgl2Available() ? new ThreadRenderer(glCanvas) : null;
  } catch {
    // Without WebGL2 the 2D painter draws the thread look.
    renderer = null;
  }
  renderer?.upload(instances, 'sample');
  threadCanvas.dataset.renderer = renderer ? 'webgl' : '2d';
  const drawThread = () => {
    const box = stage.getBoundingClientRect();
    const ratio = devicePixelRatio || 1;
    threadCanvas.width = Math.max(1, Math.round(box.width * ratio));
    threadCanvas.height = Math.max(1, Math.round(box.height * ratio));
    threadCanvas.hidden = !threadLook;
    if (!threadLook) return;
    const ctx = threadCanvas.getContext('2d')!;
    const f = preview.fit;
    const range = { start: 0, count: instances.steps[state.position] ?? instances.count };
    if (renderer) {
      renderer.draw(f.scale, f.offsetX, f.offsetY, box.width, box.height, ratio, range);
      ctx.drawImage(glCanvas, 0, 0);
    } else {
      paintInstances(ctx, instances, f.scale, f.offsetX, f.offsetY, ratio, range);
    }
  };
  let state = initialPlayback(plan.stitches.length);
  let last = 0;
  let frame = 0;
  let waiters: ((s: PlaybackState) => void)[] = [];

  const title = el('h2', 'ps-title', translate('preview.enlargedTitle'));
  const counter = el('div', 'ps-counter');
  const transport = el('div', 'ps-transport');
  const speeds = el('div', 'ps-speeds');
  const options = el('div', 'ps-options');
  const stats = el('dl', 'ps-stats');
  const colors = el('ol', 'ps-colors');
  side.append(title, counter, transport, speeds, options, el('h3', 'ps-heading', translate('preview.stats.title')), stats, el('h3', 'ps-heading', translate('preview.colors.title')), colors);

  const update = () => {
    // In the thread look the preview keeps its background and overlays; the thread layer draws the stitches.
    preview.drawTo(state.position);
    drawThread();
    counter.textContent = translate('preview.stitchCounter', { i: formatNumber(state.position), n: formatNumber(plan.stitches.length) });
    playButton.textContent = state.playing ? '⏸' : '▶';
    playButton.title = translate(state.playing ? 'preview.pause' : 'preview.play');
    for (const b of speeds.children) b.classList.toggle('ps-active', Number((b as HTMLElement).dataset.speed) === state.speed);
    if (!state.playing) {
      const done = waiters;
      waiters = [];
      for (const w of done) w(state);
    }
  };
  const tick = (now: number) => {
    const seconds = last ? (now - last) / 1000 : 0;
    last = now;
    state = advance(state, plan.stitches, seconds).state;
    update();
    frame = state.playing ? requestAnimationFrame(tick) : 0;
  };
  const startTicking = () => {
    if (frame || !state.playing) return;
    last = 0;
    frame = requestAnimationFrame(tick);
  };
  const button = (text: string, titleKey: Parameters<typeof translate>[0], onClick: () => void) => {
    const b = el('button', 'ps-button', text);
    b.type = 'button';
    b.title = translate(titleKey);
    b.addEventListener('click', onClick);
    return b;
  };
  const playButton = button('▶', 'preview.play', () => {
    state = togglePlay(state, plan.stitches.length);
    update();
    startTicking();
  });
  transport.append(
    button('«', 'preview.restart', () => ((state = { ...state, position: 0, playing: false }), update())),
    button('‹', 'stitch.stepBack', () => ((state = step(state, plan.stitches.length, -1)), update())),
    playButton,
    button('›', 'stitch.stepFwd', () => ((state = step(state, plan.stitches.length, 1)), update())),
    button('»', 'preview.toEnd', () => ((state = { ...state, position: plan.stitches.length, playing: false }), update())),
  );
  for (const speed of SPEED_FACTORS) {
    const b = el('button', 'ps-button ps-speed', `${speed}×`);
    b.dataset.speed = String(speed);
    b.title = translate('preview.speed', { speed: `${speed}×`, sps: 25 * speed });
    b.addEventListener('click', () => ((state = { ...state, speed }), update()));
    speeds.append(b);
  }
  const toggle = (key: Parameters<typeof translate>[0], apply: (on: boolean) => void, name: string) => {
    const label = el('label', 'ps-option');
    const box = el('input', '');
    box.type = 'checkbox';
    box.name = name;
    box.addEventListener('change', () => apply(box.checked));
    label.append(box, document.createTextNode(translate(key)));
    options.append(label);
    return box;
  };
  toggle('preview.showJumps', (on) => preview.setShowJumps(on), 'jumps');
  toggle('preview.showColorChanges', (on) => preview.setShowColorChanges(on), 'colorChanges');
  toggle('preview.showPoints', (on) => preview.setShowPoints(on), 'points');
  const heatBox = toggle('preview.showHeat', (on) => preview.setShowHeat(on), 'heat');
  const threadBox = toggle('film.look.thread', (on) => setThreadLook(on), 'thread');
  function setThreadLook(on: boolean) {
    threadLook = on;
    threadBox.checked = on;
    drawThread();
  }

  for (const { term, value } of statsRows(plan)) stats.append(el('dt', '', term), el('dd', '', value));
  for (const color of colorRows(plan)) {
    const row = el('li', 'ps-color');
    const swatch = el('span', 'ps-swatch');
    swatch.style.background = color.hex;
    row.append(swatch, el('span', 'ps-color-name', color.name), el('span', 'ps-color-len', color.thread));
    colors.append(row);
  }

  const fitCanvas = () => {
    const box = stage.getBoundingClientRect();
    preview.resize(box.width, box.height, devicePixelRatio || 1, state.position);
    drawThread();
  };
  new ResizeObserver(fitCanvas).observe(stage);
  preview.setDarkBackground(document.documentElement.dataset.theme !== 'light');
  fitCanvas();
  preview.setPlan(plan, project.hoop, false, state.position);
  update();

  return {
    plan,
    project,
    preview,
    state: () => state,
    play(speed) {
      state = togglePlay({ ...state, speed, playing: false }, plan.stitches.length);
      update();
      startTicking();
    },
    stepBy(by) {
      state = step(state, plan.stitches.length, by);
      update();
    },
    seek(position) {
      state = { ...state, playing: false, position: Math.max(0, Math.min(plan.stitches.length, position)) };
      update();
    },
    setThreadLook,
    threadRenderer: renderer ? 'webgl' : '2d',
    setHeat(on) {
      heatBox.checked = on;
      preview.setShowHeat(on);
    },
    idle: () => (state.playing ? new Promise((resolve) => waiters.push(resolve)) : Promise.resolve(state)),
  };
}
