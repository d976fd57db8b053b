import type { messages as english } from '../en/applique';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.hint.placeFabric": "STOP: połóż tkaninę aplikacji i wygładź ją, potem kontynuuj.",
  "satin.foamStop": "STOP: połóż piankę 3D na obszarze (nieco większą, w razie potrzeby przyklej klejem w sprayu), potem kontynuuj.",
  "applique.hint.trimFabric": "STOP: odetnij nadmiar tkaniny tuż przy ściegu mocującym, potem kontynuuj.",
} satisfies Translation<typeof english>;
