// The typed job functions of the stitch worker: each builds its payload and
// key and submits it with the foreground rule of its kind. Keys name values
// by identity number, so a job is shared exactly while its inputs are the
// same records, and every key ends with the settings key where the result
// depends on the settings.
//
//   const handle = requestPlan(project, { tieStitches: true }, project, `${tabId}:main`);
//   const plan = await handle.promise;   // rejects with JobCancelled when superseded

import type { Diagnostic, CompileOptions, SettingsSnapshot, StitchPlan } from '../model/plan';
import type { Path } from '../model/path';
import type { DesignObject, Project } from '../model/project';
import type { IthParams } from '../model/stitch-params';
import { settingsStore } from '../model/settings/settings-store';
import { CalculationError } from './core';
import { identityNumber as id } from './identity';
import { packStitchPlan } from './operations/plan';
import type { ResolvedSatinStyle } from './satin-styles';
import type { JobHandle } from './job-scheduler';
import { type StitchJobKind, type StitchJobPayload, settingsKeyOf } from './stitch-jobs';
import { groundOfKind, stitchWorkerClient } from './stitch-worker-client';

/** The five machine settings as the settings store holds them now. */
export function currentSnapshot(): SettingsSnapshot {
  const s = settingsStore.getState();
  return {
    maxSatinStitchMm: s.maxSatinStitchMm,
    runningDynamicStrength: s.runningDynamicStrength,
    trimThresholdMm: s.trimThresholdMm,
    tieStitchMm: s.tieStitchMm,
    machineSpeedSpm: s.machineSpeedSpm,
  };
}

interface Fields {
  readonly [field: string]: unknown;
}

const isRefusedIth = (params: unknown): boolean =>
  (params as Fields | null)?.mode === 'ith' && (params as Fields).kind === 'zip-pouch';
const isVisible = (object: unknown): boolean => (object as Fields | null)?.visible !== false;

/** The refusal the worker would answer for an in-the-hoop kind the engine cannot compute, or none. */
export function unavailableIthRefusal(payload: StitchJobPayload): CalculationError | undefined {
  const objects = [
    ...(((payload.project as Project | undefined)?.objects ?? []) as readonly DesignObject[]),
    ...((payload.objects as readonly DesignObject[] | undefined) ?? []),
  ];
  const refused = objects.find((object) => isVisible(object) && isRefusedIth(object.params));
  const paramsRefused = payload.kind === 'ith-zip' || (payload.params as Fields | undefined)?.kind === 'zip-pouch';
  if (!refused && !paramsRefused) return undefined;
  const diagnostic: Diagnostic = {
    stage: 'ith-validation',
    messageKey: 'ith.error.unavailable',
    ...(refused ? { objectId: refused.id, objectName: refused.name } : {}),
  };
  return new CalculationError('ith.error.unavailable', diagnostic);
}

/** Submits a job of the scheduler kind (a payload kind, or "joined-preview:" and a tag). */
export function submitStitchJob<T = unknown>(
  kind: string,
  key: string,
  payload: StitchJobPayload,
  lane?: string,
  { check = true }: { check?: boolean } = {},
): JobHandle<T> {
  const refusal = check ? unavailableIthRefusal(payload) : undefined;
  if (refusal) {
    const promise = Promise.reject(refusal);
    promise.catch(() => {});
    return { promise, release: () => {} };
  }
  return stitchWorkerClient().scheduler.submit(kind, key, payload, groundOfKind(kind), lane) as JobHandle<T>;
}

function mapped<T, U>(handle: JobHandle<T>, f: (value: T) => U): JobHandle<U> {
  const promise = handle.promise.then(f);
  promise.catch(() => {});
  return { promise, release: handle.release };
}

const withoutImage = (project: Project): Project => (project.image === null ? project : { ...project, image: null });
const payloadOf = (kind: StitchJobKind, snap: SettingsSnapshot, fields: Fields): StitchJobPayload => ({
  kind,
  snap,
  ...fields,
});

/**
 * The plan of a project. The tag carries the caller's distinctions (tab,
 * frame, stop flag); jobs awaited side by side pass a lane of their own so
 * that they do not supersede each other.
 */
export function requestPlan(
  project: Project,
  options: CompileOptions,
  identity: object,
  tag: string,
  kind: 'compile' | 'canonical-plan' = 'compile',
  { snap = currentSnapshot(), lane }: { snap?: SettingsSnapshot; lane?: string } = {},
): JobHandle<StitchPlan> {
  const payload = payloadOf(kind, snap, { project: withoutImage(project), options });
  const handle = submitStitchJob<{ value: StitchPlan }>(kind, `compile:${id(identity)}:${tag}:${settingsKeyOf(snap)}`, payload, lane);
  return mapped(handle, (result) => result.value);
}

export function requestPlanHeat(plan: StitchPlan, snap = currentSnapshot()): JobHandle<Map<string, number>> {
  const payload = payloadOf('plan-heat', snap, { plan: packStitchPlan(plan) });
  const handle = submitStitchJob<{ cells: Map<string, number> }>('plan-heat', `plan-heat:${id(plan)}`, payload);
  return mapped(handle, (result) => result.cells);
}

export function requestCounts(objects: readonly DesignObject[], tag: string, snap = currentSnapshot()): JobHandle<number[]> {
  const ids = JSON.stringify(objects.map((object) => object.id));
  return submitStitchJob('counts', `counts:${tag}:${ids}:${settingsKeyOf(snap)}`, payloadOf('counts', snap, { objects }));
}

export interface StitchBox {
  readonly minX: number;
  readonly minY: number;
  readonly maxX: number;
  readonly maxY: number;
}

export function requestFootprints(
  objects: readonly DesignObject[],
  tag: string,
  snap = currentSnapshot(),
): JobHandle<(StitchBox | null)[]> {
  return submitStitchJob('footprints', `footprints:${tag}:${settingsKeyOf(snap)}`, payloadOf('footprints', snap, { objects }));
}

export function requestLiveBake(objects: readonly DesignObject[], snap = currentSnapshot()): JobHandle<StitchPlan[]> {
  const handle = submitStitchJob<{ value: StitchPlan[] }>(
    'live-bake',
    `live:${id(objects)}:${settingsKeyOf(snap)}`,
    payloadOf('live-bake', snap, { objects }),
  );
  return mapped(handle, (result) => result.value);
}

export interface JoinedPreview {
  readonly objects: DesignObject[];
  readonly plans: StitchPlan[];
}

export function requestJoinedPreview(
  source: DesignObject,
  axis: object,
  sector: number,
  threads: boolean,
  tag: string,
  snap = currentSnapshot(),
): JobHandle<JoinedPreview> {
  const key = `${id(source.path)}:${id(source.params)}:${id(axis)}:${sector}:${threads}:${settingsKeyOf(snap)}`;
  const payload = payloadOf('joined-preview', snap, { source, axis, sector, threads });
  return submitStitchJob(`joined-preview:${tag}`, key, payload, undefined, { check: false });
}

export interface BadAngle {
  readonly enabled: boolean;
  readonly fromDeg: number;
  readonly toDeg: number;
}

export function requestChecks(
  project: Project,
  badAngle: BadAngle | undefined,
  tabId: string,
  plan?: StitchPlan,
  snap = currentSnapshot(),
): JobHandle<{ value: unknown[] }> {
  const angle = badAngle ? `${badAngle.enabled ? '1' : '0'}:${badAngle.fromDeg}:${badAngle.toDeg}` : '-';
  const payload = payloadOf('analyze', snap, {
    project: withoutImage(project),
    badAngle: badAngle ?? null,
    tabId,
    ...(plan ? { plan: packStitchPlan(plan) } : {}),
  });
  return submitStitchJob('analyze', `an:${id(project)}:${tabId}:${angle}:${settingsKeyOf(snap)}`, payload);
}

export function requestSatinStyles(objects: readonly DesignObject[], snap = currentSnapshot()): JobHandle<ResolvedSatinStyle[]> {
  const paths = objects
    .filter((object) => object.params.mode === 'satin')
    .map((object) => ({ path: object.path, style: (object.params as { style?: string }).style }));
  return submitStitchJob('satin-styles', `satin-styles:${id(objects)}`, payloadOf('satin-styles', snap, { paths }));
}

export function requestInstanceMisses(
  objects: readonly DesignObject[],
  missIdx: readonly number[],
  snap = currentSnapshot(),
): JobHandle<{ value: unknown[] }> {
  const key = `imiss:${id(objects)}:${missIdx.join(',')}:${settingsKeyOf(snap)}`;
  return submitStitchJob('instance-misses', key, payloadOf('instance-misses', snap, { objects, missIdx }));
}

const sourceKey = (path: Path) => `path:${id(path)}`;

export function requestIthCut(path: Path, params: IthParams, snap = currentSnapshot()): JobHandle {
  const geometry = { allowanceMm: params.allowanceMm };
  const payload = payloadOf('ith-cut', snap, { path, params: geometry, sourceKey: sourceKey(path) });
  return submitStitchJob('ith-cut', `ith-cut:${id(path)}:${JSON.stringify(geometry)}`, payload);
}

export function requestIthFront(path: Path, params: IthParams, snap = currentSnapshot()): JobHandle {
  const geometry = { allowanceMm: params.frontSeamOffsetMm };
  const payload = payloadOf('ith-front', snap, { path, params: geometry, sourceKey: sourceKey(path) });
  return submitStitchJob('ith-front', `ith-front:${id(path)}:${params.frontSeamOffsetMm}`, payload);
}

export function requestIthEnvelope(path: Path, params: IthParams, snap = currentSnapshot()): JobHandle {
  const geometry = { envelope: params.envelope, allowanceMm: params.allowanceMm };
  const payload = payloadOf('ith-envelope', snap, { path, params: geometry });
  return submitStitchJob('ith-envelope', `ith-envelope:${id(path)}:${JSON.stringify(geometry)}`, payload);
}

export function requestIthSeam(path: Path, params: IthParams, snap = currentSnapshot()): JobHandle {
  const seams = params.steps.filter((step) => step.kind === 'seam').map((step) => step.useOpenings !== false);
  const shape = JSON.stringify([params.kind, params.openings, params.stitchLenMm, params.passes, seams]);
  const payload = payloadOf('ith-seam', snap, { path, params, sourceKey: sourceKey(path) });
  return submitStitchJob('ith-seam', `ith-seam:${id(path)}:${shape}`, payload);
}

export function requestIthPackage(project: Project, snap = currentSnapshot()): JobHandle {
  const payload = payloadOf('ith-package', snap, { project: withoutImage(project) });
  return submitStitchJob('ith-package', `ith-package:${id(project)}:${settingsKeyOf(snap)}`, payload);
}
