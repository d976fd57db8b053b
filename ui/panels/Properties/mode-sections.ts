// The parameter section of each stitch mode, as the stitch-mode section shows it.
import type { ModeSections } from './StitchModeSection';

export const MODE_SECTIONS: ModeSections = {};
