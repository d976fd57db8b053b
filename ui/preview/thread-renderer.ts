/**
 * Stitches as thread on a WebGL2 canvas: every segment is one instance of a
 * unit quad, drawn in two passes (shadow, then thread) by one instanced call
 * each, so a design of any size costs two draw calls. Each design tab keeps
 * its own GPU buffers, charged to the memory budget; showing the same
 * buffers value again uploads nothing.
 *
 *   if (webgl2Available()) {
 *     const renderer = new ThreadRenderer(canvas);
 *     renderer.upload(buffers, tabId);
 *     renderer.draw(view.scale, view.tx, view.ty, cssWidth, cssHeight, devicePixelRatio);
 *   }
 *
 * When there is no WebGL2 (or construction fails) the caller draws with the
 * 2D thread painter instead.
 */
import { type MemoryBudget, pageMemoryBudget } from '../engine/cache/memory-budget';
import { type InstanceBuffers, instanceBytes } from './instance-buffers';
import { THREAD_FRAGMENT, THREAD_VERTEX } from './thread-shaders';

export const THREAD_WIDTH_MM = 0.4;
export const MIN_DRAWN_PX = 1.15;
const THREAD_HEIGHT = 0.45;
const TWIST_MM = 2.5;
const PLY_OFFSET = 0.38;
const GLOSS = 0.5;
const LIGHT: readonly [number, number, number] = [-0.42, -0.44, 0.92];
const SHADOW_OFFSET: readonly [number, number] = [0.42, 0.46];

export interface WidthModel {
  /** Drawn width in device pixels. */
  readonly width: number;
  readonly coverage: number;
  /** 0 for hairlines, 1 once the twist of the plies can be seen. */
  readonly fineness: number;
  /** 1 once single fibres and glints can be seen. */
  readonly detail: number;
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

/** The look of a thread `b` device pixels wide. */
export function widthModel(b: number): WidthModel {
  return {
    width: Math.max(b, MIN_DRAWN_PX),
    coverage: Math.min(1, b / MIN_DRAWN_PX),
    fineness: clamp01((b - 1.2) / 2.5),
    detail: clamp01((b - 8) / 22),
  };
}

let available: boolean | undefined;

/** Whether the page can make a WebGL2 context; tested once. */
export function webgl2Available(): boolean {
  if (available === undefined) {
    try {
      available = !!document.createElement('canvas').getContext('webgl2');
    } catch {
      available = false;
    }
  }
  return available;
}

interface BufferSet {
  readonly seg: WebGLBuffer;
  readonly col: WebGLBuffer;
  readonly depth: WebGLBuffer;
  count: number;
  /** The uploaded value, so the same value is never uploaded twice. */
  inst: InstanceBuffers | null;
}

export interface DrawRange {
  readonly start: number;
  readonly count: number;
}

/** A band of device-pixel rows of the whole picture, from its top. */
export interface DrawRows {
  readonly top: number;
  readonly height: number;
}

let renderers = 0;

export class ThreadRenderer {
  private readonly gl: WebGL2RenderingContext;
  private readonly program: WebGLProgram;
  private readonly vao: WebGLVertexArrayObject;
  private readonly quad: WebGLBuffer;
  private readonly uniforms = new Map<string, WebGLUniformLocation | null>();
  private readonly sets = new Map<string, BufferSet>();
  private readonly number = ++renderers;
  private fallbackSet: BufferSet | null = null;
  private active: BufferSet | null = null;
  /** Buffer uploads so far (tests and benchmarks read it). */
  uploads = 0;

  constructor(
    private readonly canvas: HTMLCanvasElement | OffscreenCanvas,
    private readonly budget: MemoryBudget = pageMemoryBudget(),
  ) {
    const gl = canvas.getContext('webgl2', { antialias: true, alpha: true, premultipliedAlpha: true }) as WebGL2RenderingContext | null;
    if (!gl) throw new Error('WebGL2 nicht verfügbar');
    this.gl = gl;
    this.program = this.link();
    const vao = gl.createVertexArray();
    if (!vao) throw new Error('VAO liess sich nicht anlegen');
    this.vao = vao;
    this.quad = this.buffer();
    gl.bindVertexArray(vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, this.quad);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.5, -0.5, 0.5, -0.5, -0.5, 0.5, 0.5, 0.5]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindVertexArray(null);
  }

  /** Uploads a tab's instances (or, without a tab, the untracked default set) and makes them the active set. */
  upload(buffers: InstanceBuffers, tab?: string): void {
    let set: BufferSet;
    if (tab === undefined) {
      set = this.fallbackSet ??= this.newSet();
    } else {
      this.budget.activate(tab);
      set = this.sets.get(tab) ?? this.newSet();
      this.sets.set(tab, set);
      const key = this.budgetKey(tab);
      if (set.inst === buffers) {
        this.budget.touch(key);
        this.active = set;
        return;
      }
      this.budget.remember(key, tab, instanceBytes(buffers), () => this.dropSet(tab));
    }
    if (set.inst !== buffers) this.fill(set, buffers);
    this.active = set;
  }

  /** Forgets a tab's buffers; when they were shown, nothing is active. */
  drop(tab: string): void {
    this.budget.forget(this.budgetKey(tab));
    this.dropSet(tab);
  }

  /**
   * Sizes the canvas to css × ratio and draws the active set, or the range
   * of it, at `scale` px/mm shifted by (panX, panY) css pixels. With `rows`
   * only that band of the picture is drawn (the rest of the canvas is left
   * as it was), each pixel exactly as in the whole picture, so a caller can
   * spread the drawing and the reading back over bands.
   */
  draw(scale: number, panX: number, panY: number, cssWidth: number, cssHeight: number, ratio: number, range?: DrawRange, rows?: DrawRows): void {
    const gl = this.gl;
    const width = Math.max(1, Math.round(cssWidth * ratio));
    const height = Math.max(1, Math.round(cssHeight * ratio));
    if (this.canvas.width !== width) this.canvas.width = width;
    if (this.canvas.height !== height) this.canvas.height = height;
    gl.viewport(0, 0, width, height);
    // Window rows count from the bottom.
    if (rows) gl.scissor(0, height - rows.top - rows.height, width, rows.height);
    if (rows) gl.enable(gl.SCISSOR_TEST);
    else gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0, 0, 0, 0);
    gl.clearDepth(1);
    gl.depthMask(true);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    const set = this.active ?? this.fallbackSet;
    if (!set || set.count === 0) return;
    const start = Math.max(0, Math.min(set.count, range?.start ?? 0));
    const count = Math.max(0, Math.min(set.count - start, range?.count ?? set.count));
    if (count === 0) return;

    const look = widthModel(THREAD_WIDTH_MM * scale * ratio);
    gl.useProgram(this.program);
    gl.bindVertexArray(this.vao);
    this.bindInstances(set, start);
    gl.enable(gl.BLEND);
    // The canvas holds premultiplied colour: blending straight colour onto a
    // transparent canvas would darken every partly covered pixel.
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);
    this.setUniforms(width, height, scale * ratio, panX * ratio, panY * ratio, look);
    this.uniform1('uFirst', start, 'i');

    gl.depthMask(false);
    this.uniform1('uShadowPass', 1, 'i');
    this.uniform2('uShift', SHADOW_OFFSET[0] * look.width, SHADOW_OFFSET[1] * look.width);
    gl.drawArraysInstanced(gl.TRIANGLE_STRIP, 0, 4, count);

    gl.depthMask(look.coverage >= 1);
    this.uniform1('uShadowPass', 0, 'i');
    this.uniform2('uShift', 0, 0);
    gl.drawArraysInstanced(gl.TRIANGLE_STRIP, 0, 4, count);
    gl.bindVertexArray(null);
  }

  dispose(): void {
    const gl = this.gl;
    for (const tab of [...this.sets.keys()]) this.drop(tab);
    if (this.fallbackSet) this.deleteSet(this.fallbackSet);
    this.fallbackSet = null;
    this.active = null;
    gl.deleteBuffer(this.quad);
    gl.deleteVertexArray(this.vao);
    gl.deleteProgram(this.program);
    gl.getExtension('WEBGL_lose_context')?.loseContext();
  }

  private budgetKey(tab: string): string {
    return `gpu:${this.number}:${tab}`;
  }

  private dropSet(tab: string): void {
    const set = this.sets.get(tab);
    if (!set) return;
    this.sets.delete(tab);
    this.deleteSet(set);
    if (this.active === set) this.active = null;
  }

  private deleteSet(set: BufferSet): void {
    this.gl.deleteBuffer(set.seg);
    this.gl.deleteBuffer(set.col);
    this.gl.deleteBuffer(set.depth);
  }

  private newSet(): BufferSet {
    return { seg: this.buffer(), col: this.buffer(), depth: this.buffer(), count: 0, inst: null };
  }

  private fill(set: BufferSet, buffers: InstanceBuffers): void {
    const gl = this.gl;
    const n = buffers.count;
    for (const [buffer, data] of [
      [set.seg, buffers.segs.subarray(0, n * 4)],
      [set.col, buffers.cols.subarray(0, n * 3)],
      [set.depth, buffers.depth.subarray(0, n)],
    ] as const) {
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, data, gl.DYNAMIC_DRAW);
    }
    set.count = n;
    set.inst = buffers;
    this.uploads += 1;
  }

  /** Points the per-instance attributes at the set, from instance `start` on. */
  private bindInstances(set: BufferSet, start: number): void {
    const gl = this.gl;
    const attributes: [number, WebGLBuffer, number][] = [
      [1, set.seg, 4],
      [2, set.col, 3],
      [3, set.depth, 1],
    ];
    for (const [location, buffer, size] of attributes) {
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.enableVertexAttribArray(location);
      gl.vertexAttribPointer(location, size, gl.FLOAT, false, 0, start * size * 4);
      gl.vertexAttribDivisor(location, 1);
    }
  }

  private setUniforms(width: number, height: number, scale: number, tx: number, ty: number, look: WidthModel): void {
    this.uniform2('uResolution', width, height);
    this.uniform1('uScale', scale);
    this.uniform2('uTranslate', tx, ty);
    this.uniform1('uWidth', look.width);
    this.gl.uniform3f(this.location('uLight'), LIGHT[0], LIGHT[1], LIGHT[2]);
    this.uniform1('uHeight', THREAD_HEIGHT);
    this.uniform1('uTwist', TWIST_MM * scale);
    this.uniform1('uTwistMm', TWIST_MM);
    this.uniform1('uPlyOffset', PLY_OFFSET);
    this.uniform1('uGloss', GLOSS);
    this.uniform1('uCoverage', look.coverage);
    this.uniform1('uFineness', look.fineness);
    this.uniform1('uDetail', look.detail);
  }

  private location(name: string): WebGLUniformLocation | null {
    if (!this.uniforms.has(name)) this.uniforms.set(name, this.gl.getUniformLocation(this.program, name));
    return this.uniforms.get(name)!;
  }

  private uniform1(name: string, value: number, kind: 'f' | 'i' = 'f'): void {
    if (kind === 'i') this.gl.uniform1i(this.location(name), value);
    else this.gl.uniform1f(this.location(name), value);
  }

  private uniform2(name: string, x: number, y: number): void {
    this.gl.uniform2f(this.location(name), x, y);
  }

  private buffer(): WebGLBuffer {
    const buffer = this.gl.createBuffer();
    if (!buffer) throw new Error('Puffer liess sich nicht anlegen');
    return buffer;
  }

  private shader(type: number, source: string): WebGLShader {
    const gl = this.gl;
    const shader = gl.createShader(type);
    if (!shader) throw new Error('Shader liess sich nicht anlegen');
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
      const log = gl.getShaderInfoLog(shader);
      gl.deleteShader(shader);
      throw new Error(log || 'Shader-Übersetzung fehlgeschlagen');
    }
    return shader;
  }

  private link(): WebGLProgram {
    const gl = this.gl;
    const vertex = this.shader(gl.VERTEX_SHADER, THREAD_VERTEX);
    const fragment = this.shader(gl.FRAGMENT_SHADER, THREAD_FRAGMENT);
    const program = gl.createProgram();
    if (!program) throw new Error('Programm liess sich nicht anlegen');
    gl.attachShader(program, vertex);
    gl.attachShader(program, fragment);
    gl.linkProgram(program);
    gl.deleteShader(vertex);
    gl.deleteShader(fragment);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      const log = gl.getProgramInfoLog(program);
      gl.deleteProgram(program);
      throw new Error(log || 'Programm liess sich nicht binden');
    }
    return program;
  }
}
