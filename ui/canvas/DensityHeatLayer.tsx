// The density heat over the design while the check panel shows it: one
// pixel per 1 mm cell of the tab's plan, red where thread piles up, drawn
// in design coordinates so it stays on the stitches at every zoom.
import { useEffect, useMemo, useState } from 'react';
import { useStore } from 'zustand';
import type { StitchPlan } from '../model/plan';
import type { Project } from '../model/project';
import type { Viewport } from '../editor/view-store';
import type { CalcFailureStore } from '../preview/calc-failures';
import { JobCancelled } from '../engine/job-scheduler';
import { settingsKeyOf } from '../engine/stitch-jobs';
import type { DensityHeatStore } from '../preview/density-heat-store';
import { HEAT_WORKER_COMMANDS, type HeatCells, type HeatSource, heatBitmap, heatFor, rememberHeat } from '../preview/heat';
import { type PlanFetch, planForDesign } from '../preview/plan-fetch';

/** The wait after the last change before a plan is fetched for the heat alone. */
export const HEAT_DELAY_MS = 400;

export interface DensityHeatInputs {
  readonly fetch: PlanFetch;
  readonly source: HeatSource;
  readonly failures: CalcFailureStore;
  readonly heat: DensityHeatStore;
  readonly tab: string;
  readonly project: Project;
  readonly liveCalc: boolean;
}

function cellsOf(plan: StitchPlan, source: HeatSource): HeatCells | Promise<HeatCells> {
  const known = heatFor(plan);
  if (known) return known;
  if (plan.stitches.length >= HEAT_WORKER_COMMANDS) {
    return source.inWorker(plan).promise.then((cells) => (rememberHeat(plan, cells), cells));
  }
  const cells = source.onPage(plan);
  rememberHeat(plan, cells);
  return cells;
}

/** The heat cells of the tab's plan while the heat is shown; null otherwise and while they come. */
export function useDensityHeat({ fetch, source, failures, heat, tab, project, liveCalc }: DensityHeatInputs): HeatCells | null {
  const shown = useStore(heat, (s) => s.panelOpen && s.showHeat) && liveCalc && !!tab;
  const cachedPlan = shown ? fetch.slots.cachedPlan(tab, project) : undefined;
  const cached = cachedPlan ? heatFor(cachedPlan) ?? null : null;
  const [found, setFound] = useState<{ project: Project; tab: string; key: string; cells: HeatCells } | null>(null);
  const key = settingsKeyOf(fetch.snapshot());

  useEffect(() => {
    if (!shown || cached) return;
    let live = true;
    let release = () => {};
    const timer = setTimeout(() => {
      const job = planForDesign(fetch, project, tab);
      release = job.release;
      job.promise
        .then((plan) => cellsOf(plan, source))
        .then(
          (cells) => {
            if (!live) return;
            failures.getState().reportCalcFailure('heat', tab, false);
            setFound({ project, tab, key, cells });
          },
          (error: unknown) => {
            if (live && !(error instanceof JobCancelled)) failures.getState().reportCalcFailure('heat', tab, true, error);
          },
        );
    }, HEAT_DELAY_MS);
    return () => {
      live = false;
      clearTimeout(timer);
      release();
    };
  }, [shown, cached, fetch, source, failures, project, tab, key]);

  if (!shown) return null;
  if (cached) return cached;
  return found && found.project === project && found.tab === tab && found.key === key ? found.cells : null;
}

/**
 * The cells as an image over the picture, one pixel a cell, placed in design
 * coordinates (a cell's pixel centred on its millimetre) by the view. An
 * HTML image of its own layer: the window's web view lays the picture's
 * canvas above any SVG content, so the heat could not show over it as SVG.
 */
export function DensityHeatImage({ cells, viewport }: { cells: HeatCells; viewport: Viewport }) {
  const bitmap = heatBitmap(cells);
  const src = useMemo(() => (bitmap ? (bitmap.canvas as HTMLCanvasElement).toDataURL() : null), [bitmap]);
  if (!bitmap || !src) return null;
  const { scale, tx, ty } = viewport;
  return (
    <img
      className="ss-density-heat"
      src={src}
      alt=""
      data-x={bitmap.minX - 0.5}
      data-y={bitmap.minY - 0.5}
      style={{
        position: 'absolute',
        left: (bitmap.minX - 0.5) * scale + tx,
        top: (bitmap.minY - 0.5) * scale + ty,
        width: bitmap.width * scale,
        height: bitmap.height * scale,
        imageRendering: 'pixelated',
        willChange: 'transform',
        pointerEvents: 'none',
      }}
    />
  );
}
