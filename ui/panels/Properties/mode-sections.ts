// The parameter section of each stitch mode, as the stitch-mode section shows
// it, and the sections of their own that follow it.
import { FillSection } from './FillSection';
import { IthSection } from './IthSection';
import { AppliqueSection, ManualSection, RunningSection } from './LineSections';
import { PullCompSection } from './PullCompSection';
import { QuiltSection } from './QuiltSection';
import { SatinSection } from './SatinSection';
import type { ModeSections } from './StitchModeSection';

export const MODE_SECTIONS: ModeSections = {
  fill: FillSection,
  satin: SatinSection,
  running: RunningSection,
  quilt: QuiltSection,
  ith: IthSection,
  applique: AppliqueSection,
  manual: ManualSection,
};

export const MODE_SECTIONS_AFTER: ModeSections = { fill: PullCompSection };
