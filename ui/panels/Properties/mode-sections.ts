// The parameter section of each stitch mode, as the stitch-mode section shows
// it, and the sections of their own that follow it.
import { FillSection } from './FillSection';
import { PullCompSection } from './PullCompSection';
import { QuiltSection } from './QuiltSection';
import type { ModeSections } from './StitchModeSection';

export const MODE_SECTIONS: ModeSections = { fill: FillSection, quilt: QuiltSection };

export const MODE_SECTIONS_AFTER: ModeSections = { fill: PullCompSection };
