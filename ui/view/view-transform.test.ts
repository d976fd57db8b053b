import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, stubPage } from '../host/testing';
import { createViewStore } from '../editor/view-store';
import type { FrameSource } from '../canvas/scene';
import { createWheelZoom } from '../canvas/wheel-zoom';
import {
  RulerDirection,
  Snapping,
  constrainAngle,
  designAlign,
  designAxis,
  designFit,
  drawingToElement,
  elementToDrawing,
  hoopFit,
  keepInView,
  pinchStep,
  refit,
  regionFit,
  rulerSteps,
  rulerTicks,
  selectionFit,
  snapDelta,
  snapPoint,
  toCanvas,
  toDesign,
  zoomAt,
} from './view-transform';

afterEach(() => vi.unstubAllGlobals());

const HOOP = { widthMm: 100, heightMm: 100 };
const close = (a: { x: number; y: number }, b: { x: number; y: number }) => {
  expect(a.x).toBeCloseTo(b.x, 9);
  expect(a.y).toBeCloseTo(b.y, 9);
};

describe('fits', () => {
  it('fits the hoop with a 40 px margin, never below 10 px of usable area', () => {
    const cases: [string, { width: number; height: number }, number, { scale: number; tx: number; ty: number }][] = [
      ['800 x 600', { width: 800, height: 600 }, 0, { scale: 5.2, tx: 400, ty: 300 }],
      ['60 x 60 keeps 10 px', { width: 60, height: 60 }, 0, { scale: 0.1, tx: 30, ty: 30 }],
      ['turned: width and height swap', { width: 800, height: 600 }, 1, { scale: 5.2, tx: 300, ty: 400 }],
      ['tiny canvas floors the scale', { width: 1, height: 1 }, 0, { scale: 0.1, tx: 0.5, ty: 0.5 }],
    ];
    for (const [name, canvas, q, expected] of cases) {
      const fit = hoopFit(canvas, HOOP, q);
      expect(fit.scale, name).toBeCloseTo(expected.scale, 9);
      expect([fit.tx, fit.ty], name).toEqual([expected.tx, expected.ty]);
    }
    expect(hoopFit({ width: 100, height: 100 }, { widthMm: 5000, heightMm: 5000 }).scale).toBe(0.01);
  });

  it('fits a region centred, a degenerate region as 1 mm', () => {
    const fit = regionFit({ width: 500, height: 300 }, { minX: 10, minY: 20, maxX: 30, maxY: 30 });
    // 20 x 10 mm into 420 x 220 px of usable area.
    expect(fit.scale).toBeCloseTo(21, 9);
    close(toCanvas(fit, { x: 20, y: 25 }), { x: 250, y: 150 });
    expect(regionFit({ width: 500, height: 300 }, { minX: 3, minY: 3, maxX: 3, maxY: 3 }).scale).toBe(220);
  });

  it('a loaded design fits hoop and objects together with the hoop fit as fit scale', () => {
    const change = designFit({ width: 800, height: 600 }, HOOP, 0, null, { minX: 0, minY: 0, maxX: 150, maxY: 50 });
    expect(change.fitScale).toBeCloseTo(5.2, 9);
    expect(change.userView).toBe(false);
    // Union -50..150 by -50..50: 200 mm wide over 720 px.
    expect(change.viewport.scale).toBeCloseTo(3.6, 9);
    close(toCanvas(change.viewport, { x: 50, y: 0 }), { x: 400, y: 300 });
  });

  it('fit selection stays within 20 times the fit scale', () => {
    const view = selectionFit({ width: 800, height: 600 }, 0, 5.2, { minX: 1, minY: 1, maxX: 1.1, maxY: 1.1 });
    expect(view.scale).toBeCloseTo(104, 9);
    close(toCanvas(view, { x: 1.05, y: 1.05 }), { x: 400, y: 300 });
  });

  it('a canvas event keeps the user view and otherwise fits the hoop', () => {
    const user = { viewport: { scale: 9, tx: 100, ty: 50 }, fitScale: 5.2, userView: true };
    const auto = { ...user, userView: false };
    const canvas = { width: 900, height: 600 };
    const from = { width: 800, height: 600 };
    const fitted = { viewport: { scale: 5.2, tx: 450, ty: 300 }, fitScale: 5.2, userView: false };
    const shifted = (userView: boolean) => ({ viewport: { scale: 9, tx: 150, ty: 50 }, fitScale: 5.2, userView });
    const cases: [string, typeof user, Parameters<typeof refit>[4], unknown][] = [
      ['measured, user view: only the fit scale', user, { kind: 'measured' }, { ...user, fitScale: 5.2 }],
      ['hoop change without user view: fit', auto, { kind: 'hoop' }, fitted],
      ['panel opened: design stays put', auto, { kind: 'resized', from, windowResized: false, turned: false }, shifted(false)],
      ['window resized, user view: stays put', user, { kind: 'resized', from, windowResized: true, turned: false }, shifted(true)],
      ['window resized, automatic view: fit', auto, { kind: 'resized', from, windowResized: true, turned: false }, fitted],
      ['resize with a turn: fit', user, { kind: 'resized', from, windowResized: false, turned: true }, fitted],
    ];
    for (const [name, state, event, expected] of cases) {
      const change = refit(state, canvas, HOOP, 0, event);
      expect(change.viewport.scale, name).toBeCloseTo((expected as typeof user).viewport.scale, 9);
      expect({ ...change, viewport: { ...change.viewport, scale: 0 } }, name).toEqual({
        ...(expected as typeof user),
        fitScale: change.fitScale,
        viewport: { ...(expected as typeof user).viewport, scale: 0 },
      });
      expect(change.fitScale, name).toBeCloseTo(5.2, 9);
    }
  });
});

describe('zoom and pan', () => {
  it('keeps the point under the pointer and stops at 20 and 0.1 times the fit scale', () => {
    let view = hoopFit({ width: 800, height: 600 }, HOOP);
    const pointer = { x: 123, y: 456 };
    const under = toDesign(view, pointer);
    for (let i = 0; i < 200; i += 1) view = zoomAt(view, 5.2, Math.exp(120 * 0.0015), pointer);
    expect(view.scale).toBeCloseTo(104, 9);
    close(toDesign(view, pointer), under);
    for (let i = 0; i < 400; i += 1) view = zoomAt(view, 5.2, Math.exp(-120 * 0.0015), pointer);
    expect(view.scale).toBeCloseTo(0.52, 9);
    close(toDesign(view, pointer), under);
  });

  it('applies a frame of wheel events once, as a user view', () => {
    stubPage({ storage: new MemoryStorage() });
    const view = createViewStore();
    view.getState().applyFit({ scale: 5.2, tx: 400, ty: 300 }, 5.2);
    const queued: (() => void)[] = [];
    const frames: FrameSource = { request: (f) => queued.push(f), cancel: () => undefined };
    const wheel = createWheelZoom(view, frames);
    let changes = 0;
    view.subscribe(() => (changes += 1));
    for (let i = 0; i < 3; i += 1) wheel.wheel(-100, { x: 400, y: 300 });
    expect(queued).toHaveLength(1);
    expect(changes).toBe(0);
    queued[0]!();
    expect(changes).toBe(1);
    expect(view.getState().userView).toBe(true);
    expect(view.getState().viewport.scale).toBeCloseTo(5.2 * Math.exp(0.45), 9);
  });

  it('a pinch pans by the midpoint and zooms by the spread', () => {
    const view = { scale: 5, tx: 400, ty: 300 };
    const element = { width: 800, height: 600 };
    const panned = pinchStep(view, 5, element, 0, { a: { x: 100, y: 100 }, b: { x: 200, y: 100 } }, { a: { x: 110, y: 120 }, b: { x: 210, y: 120 } });
    expect(panned).toEqual({ scale: 5, tx: 410, ty: 320 });
    const zoomed = pinchStep(view, 5, element, 0, { a: { x: 350, y: 300 }, b: { x: 450, y: 300 } }, { a: { x: 300, y: 300 }, b: { x: 500, y: 300 } });
    expect(zoomed).toEqual({ scale: 10, tx: 400, ty: 300 });
    // Turned a quarter: a finger move to the right is a move down the drawing area.
    const turned = pinchStep(view, 5, element, 1, { a: { x: 100, y: 100 }, b: { x: 200, y: 100 } }, { a: { x: 110, y: 100 }, b: { x: 210, y: 100 } });
    expect(turned).toEqual({ scale: 5, tx: 400, ty: 310 });
  });

  it('keeps a flashed point in view only when it nears an edge', () => {
    const canvas = { width: 800, height: 600 };
    const view = { scale: 2, tx: 400, ty: 300 };
    expect(keepInView(view, canvas, { x: 100, y: 50 })).toBe(view);
    const moved = keepInView(view, canvas, { x: 190, y: 0 });
    close(toCanvas(moved, { x: 190, y: 0 }), { x: 400, y: 300 });
    expect(moved.scale).toBe(2);
  });
});

describe('turned view', () => {
  it('turns pointers into the drawing area and back', () => {
    const element = { width: 400, height: 300 };
    // 10 px right of the element centre lies 10 px below the drawing-area centre.
    expect(elementToDrawing({ x: 210, y: 150 }, element, 1)).toEqual({ x: 150, y: 210 });
    for (const q of [0, 1, 2, 3]) {
      const p = { x: 37, y: 251 };
      close(drawingToElement(elementToDrawing(p, element, q), element, q), p);
    }
  });

  it('names view directions as design directions', () => {
    const seen = ['left', 'centerH', 'right', 'top', 'middle', 'bottom'] as const;
    const table = [
      ['left', 'centerH', 'right', 'top', 'middle', 'bottom'],
      ['top', 'middle', 'bottom', 'right', 'centerH', 'left'],
      ['right', 'centerH', 'left', 'bottom', 'middle', 'top'],
      ['bottom', 'middle', 'top', 'left', 'centerH', 'right'],
    ];
    for (const [q, row] of table.entries()) expect(seen.map((d) => designAlign(d, q)), `q=${q}`).toEqual(row);
    expect([designAxis('h', 1), designAxis('vertical', 3), designAxis('h', 2)]).toEqual(['v', 'horizontal', 'h']);
  });
});

describe('snapping and constraints', () => {
  it('snaps coordinates within 0.5 mm of the centre lines while on', () => {
    expect(snapPoint({ x: 0.4, y: 0.6 }, Snapping.On)).toEqual({ x: 0, y: 0.6 });
    expect(snapPoint({ x: -0.5, y: 3 }, Snapping.On)).toEqual({ x: 0, y: 3 });
    expect(snapPoint({ x: 0.4, y: 0.6 }, Snapping.Off)).toEqual({ x: 0.4, y: 0.6 });
    expect(snapDelta({ x: 5, y: 5 }, { x: -4.7, y: 1 }, Snapping.On)).toEqual({ x: -5, y: 1 });
  });

  it('rounds the Shift angle to 45° keeping the length', () => {
    const anchor = { x: 1, y: 2 };
    const at30 = { x: 1 + 10 * Math.cos(Math.PI / 6), y: 2 + 10 * Math.sin(Math.PI / 6) };
    const c = constrainAngle(anchor, at30);
    close(c, { x: 1 + 10 * Math.SQRT1_2, y: 2 + 10 * Math.SQRT1_2 });
    const tiny = { x: 1 + 1e-10, y: 2 };
    expect(constrainAngle(anchor, tiny)).toBe(tiny);
  });

  it('chooses ruler steps and marks major ticks', () => {
    expect(rulerSteps(2)).toEqual({ minor: 5, major: 50 });
    expect(rulerSteps(10)).toEqual({ minor: 1, major: 5 });
    expect(rulerSteps(0.01)).toEqual({ minor: 50, major: 1000 });
    const ticks = rulerTicks(2, 100, -10, 50);
    expect(ticks.map((t) => t.mm)).toEqual([-10, -5, 0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50]);
    expect(ticks.filter((t) => t.major).map((t) => t.mm)).toEqual([0, 50]);
    expect(ticks[0]!.px).toBe(80);
    expect(rulerTicks(2, 100, 0, 10, RulerDirection.Reversed).map((t) => t.px)).toEqual([100, 90, 80]);
  });
});
