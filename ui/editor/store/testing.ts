// A design editor over a real core for tests: ids count up, settings are
// fixed, and the stitch-file tabs and local undo scope are the test's own.
import type { Core } from '../../engine/core';
import { createTabRouter } from './tab-router';
import { createStitchFileStore, reportStitchTabs } from '../../stitch-files/stitch-file-store';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import { type LetteringServices, noLettering } from '../lettering';
import { type EditorEnv, editorEnv } from './editor-env';
import { createEditorStore } from './editor-store';
import { createLocalUndoStore } from './local-undo';

export function squarePath(x: number, y: number, size: number): Path {
  const corners = [
    [x, y],
    [x + size, y],
    [x + size, y + size],
    [x, y + size],
  ];
  return { subpaths: [{ closed: true, anchors: corners.map(([px, py]) => ({ p: { x: px!, y: py! }, hIn: null, hOut: null, smooth: false })) }] };
}

export function testEnv(core: Core, lettering: LetteringServices = noLettering): EditorEnv {
  core.useUuidSource('sequence');
  let next = 0;
  return editorEnv(core, {
    lettering,
    newId: () => `id-${++next}`,
    settings: {
      defaultPalette: () => [
        { id: 'red', name: 'Red', hex: '#cc2222' },
        { id: 'blue', name: 'Blue', hex: '#2222cc' },
      ],
      defaultHoop: () => ({ name: '100 x 100', widthMm: 100, heightMm: 100 }),
      runningDefaults: () => core.defaultStitchParams('running'),
      fillDefaults: () => core.defaultStitchParams('fill'),
      appliqueDefaults: () => core.defaultStitchParams('applique'),
      satinDefaults: () => core.defaultStitchParams('satin'),
      freehandSmoothing: () => 1,
    },
  });
}

export function testEditor(env: EditorEnv) {
  const stitchFiles = createStitchFileStore();
  const localUndo = createLocalUndoStore();
  const tabs = createTabRouter();
  const editor = createEditorStore(env, { tabs, localUndo });
  reportStitchTabs(tabs, stitchFiles);
  return { editor, stitchFiles, localUndo, tabs };
}

export function fillObject(core: Core, id: string, path: Path, colorId = 'red'): DesignObject {
  return { id, name: id, path, colorId, params: core.defaultStitchParams('fill'), visible: true, locked: false };
}

// An in-the-hoop pouch whose every workflow rule holds.
export const TURN_FLAT: StitchParams = {
  mode: 'ith',
  kind: 'turn-flat',
  stitchLenMm: 2.5,
  passes: 2,
  frontSeamOffsetMm: 0.5,
  allowanceMm: 5,
  openings: [{ ring: 0, position: 0.1, lengthMm: 20, purpose: 'turn' }],
  layers: [
    { id: 'front', name: 'ith.layer.front', location: 'top', face: 'right' },
    { id: 'back', name: 'ith.layer.back', location: 'top', face: 'wrong' },
  ],
  steps: [
    { id: 'placement', kind: 'placement' },
    { id: 'front', kind: 'action', messageKey: 'ith.action.front', layerIds: ['front'] },
    { id: 'fix', kind: 'fix' },
    { id: 'motif', kind: 'motif', objectIds: [] },
    { id: 'back', kind: 'action', messageKey: 'ith.action.back', layerIds: ['back'] },
    { id: 'seam', kind: 'seam' },
    { id: 'finish', kind: 'finish', messageKey: 'ith.finish.flat' },
  ],
  preparedPartIds: [],
} as unknown as StitchParams;
