import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { satinStyleCache } from '../engine/satin-styles';
import { requestSatinStyles } from '../engine/stitch-job-requests';
import { StitchWorkerClient, useStitchWorkerClient } from '../engine/stitch-worker-client';
import { compileCoreWasm, readCoreWasm } from '../engine/testing';
import { squarePath, testEditor, testEnv } from '../editor/store/testing';
import type { Path } from '../model/path';
import type { DesignObject } from '../model/project';
import { DESIGN_SLOT } from './autosave';
import type { DocumentWindow } from '../window/document-window';
import type { RecoveryStorage } from '../window/recovery-slots';
import { type SessionRecoveryParts, startSessionRecovery } from './session-recovery';
import { createSessionRestore } from './session-restore';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
afterEach(() => useStitchWorkerClient(undefined));

function setUp(parts: Partial<SessionRecoveryParts> = {}) {
  const slots = new Map<string, string>();
  const storage: RecoveryStorage = { getItem: (s) => slots.get(s) ?? null, setItem: (s, t) => void slots.set(s, t), removeItem: (s) => void slots.delete(s) };
  const { editor, stitchFiles } = testEditor(testEnv(core));
  const target: DocumentWindow = { core, editor, stitchFiles, storage, notify: () => {} };
  const events: string[] = [];
  const done = new Promise<void>((resolve) => {
    startSessionRecovery(
      target,
      {
        beginRecovery: async () => void events.push('begin'),
        migrateLegacySlots: async () => void events.push('migrate'),
        restore: createSessionRestore(),
        afterPaint: (run) => (run(), () => {}),
        ...parts,
      },
      {
        onRestored: (restored) => (events.push(`restored ${restored}`), resolve()),
        onFailed: (error) => (events.push(`failed ${(error as Error).message}`), resolve()),
        onLevel: (level, cause) => void events.push(cause === undefined ? level : `${level} ${String(cause)}`),
      },
    );
  });
  return { target, slots, events, done };
}

const satin = (id: string): DesignObject =>
  ({ id, name: id, path: squarePath(0, 0, 4), colorId: 'red', params: core.defaultStitchParams('satin'), visible: true, locked: false }) as DesignObject;

describe('the start-up of the documents', () => {
  it('begins, restores, migrates and resolves the satin styles before the editor shows', async () => {
    const project = { ...core.newProject(), objects: [satin('s1'), satin('s2')] };
    const { slots, events, done, target } = setUp({
      resolveSatinStyles: () => ({ promise: Promise.resolve(['rails', 'contour'] as const), release: () => {} }),
    });
    slots.set(DESIGN_SLOT, JSON.stringify({ v: 2, activeId: 't', tabs: [{ id: 't', project: core.serializeProject(project) }] }));
    await done;
    expect(events).toEqual(['begin', 'migrate', 'restored true']);
    const [first, second] = target.editor.getState().project.objects;
    expect([satinStyleCache.get(first!.path, (first!.params as { style?: string }).style), satinStyleCache.get(second!.path, undefined)]).toEqual(['rails', 'contour']);
  });

  it("stores core's resolution of every satin style through the stitch job", async () => {
    // Jobs run on this thread's core, as outside a window.
    useStitchWorkerClient(new StitchWorkerClient({ inWindow: false, core: async () => core, module: compileCoreWasm, createWorker: () => undefined }));
    const line: Path = { subpaths: [{ closed: false, anchors: [0, 12, 24].map((x) => ({ p: { x, y: x / 2 }, hIn: null, hOut: null, smooth: false })) }] };
    const band = satin('band');
    const stroke = { ...satin('stroke'), path: line, params: { ...band.params, style: 'centerline' } } as DesignObject;
    const hidden = { ...satin('hidden'), visible: false };
    const project = { ...core.newProject(), objects: [band, stroke, hidden] };
    const { slots, events, done, target } = setUp({ resolveSatinStyles: (objects) => requestSatinStyles(objects) });
    slots.set(DESIGN_SLOT, JSON.stringify({ v: 2, activeId: 't', tabs: [{ id: 't', project: core.serializeProject(project) }] }));
    await done;
    expect(events.at(-1)).toBe('restored true');
    const restored = target.editor.getState().project.objects;
    const style = (object: DesignObject) => (object.params as { style?: string }).style;
    for (const object of restored.slice(0, 2)) {
      expect(satinStyleCache.get(object.path, style(object))).toBe(core.resolveSatinStyle(object.path, style(object)));
    }
    expect(satinStyleCache.get(restored[2]!.path, style(restored[2]!))).toBeUndefined();
  });

  it('hands a failed recovery write on with the host\'s answer, so the warning can say why', async () => {
    const answer = 'documents.keyRing\n/cfg/document-keys.json\nnot a regular file';
    const { events, done } = setUp({
      beginRecovery: async (onWriteFailure) => onWriteFailure(answer),
    });
    await done;
    expect(events).toEqual([`failed ${answer}`, 'migrate', 'restored false']);
  });

  it.each<[string, Partial<SessionRecoveryParts>, string]>([
    ['a begin that fails', { beginRecovery: () => Promise.reject(new Error('documents.io')) }, 'failed documents.io'],
    ['a migration that fails', { migrateLegacySlots: () => Promise.reject(new Error('documents.key')) }, 'failed documents.key'],
    [
      'too few satin styles',
      { resolveSatinStyles: () => ({ promise: Promise.resolve(['rails'] as const), release: () => {} }) },
      'failed incomplete satin styles',
    ],
  ])('offers a retry after %s', async (_, parts, outcome) => {
    const { events, done, slots } = setUp(parts);
    slots.set(DESIGN_SLOT, JSON.stringify({ v: 2, tabs: [{ id: 't', project: core.serializeProject({ ...core.newProject(), objects: [satin('a'), satin('b')] }) }] }));
    await done;
    expect(events.at(-1)).toBe(outcome);
  });
});
