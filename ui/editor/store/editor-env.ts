// What the editor's actions work with besides the store: the page's core,
// lettering, the settings they take defaults from and the id source.
import type { Core } from '../../engine/core';
import type { PaletteEntry } from '../../model/palette';
import type { Hoop } from '../../model/project';
import type { StitchParams } from '../../model/stitch-params';
import {
  appliqueDefaults,
  defaultHoop,
  defaultPalette,
  fillDefaults,
  runningDefaults,
  satinDefaults,
  settingsStore,
} from '../../model/settings/settings-store';
import { randomUuid } from '../../host/page-helpers';
import { type LetteringServices, noLettering } from '../lettering';

export interface EditorSettings {
  defaultPalette(): PaletteEntry[];
  defaultHoop(): Hoop;
  runningDefaults(): StitchParams;
  fillDefaults(): StitchParams;
  appliqueDefaults(): StitchParams;
  satinDefaults(): StitchParams;
  /** How much freehand strokes are smoothed, 0…10. */
  freehandSmoothing(): number;
}

export interface EditorEnv {
  readonly core: Core;
  readonly lettering: LetteringServices;
  readonly settings: EditorSettings;
  /** New ids of objects, palette entries, axes, groups, generators and tabs. */
  readonly newId: () => string;
}

export const storeSettings: EditorSettings = {
  defaultPalette: () => defaultPalette() as unknown as PaletteEntry[],
  defaultHoop: () => defaultHoop() as Hoop,
  runningDefaults: () => ({ ...runningDefaults(), mode: 'running' }) as unknown as StitchParams,
  fillDefaults: () => ({ ...fillDefaults(), mode: 'fill' }) as unknown as StitchParams,
  appliqueDefaults: () => ({ ...appliqueDefaults(), mode: 'applique' }) as unknown as StitchParams,
  satinDefaults: () => ({ ...satinDefaults(), mode: 'satin' }) as unknown as StitchParams,
  freehandSmoothing: () => settingsStore.getState().freehandSmoothing,
};

export function editorEnv(core: Core, parts: Partial<Omit<EditorEnv, 'core'>> = {}): EditorEnv {
  return {
    core,
    lettering: parts.lettering ?? noLettering,
    settings: parts.settings ?? storeSettings,
    newId: parts.newId ?? randomUuid,
  };
}
