import type { messages as english } from '../en/patch';
import type { Translation } from '../message-keys';

export const messages = {
  "patch.sectionTitle": "Naszywki",
  "patch.isPatchLabel": "Naszywka",
  "patch.isPatchHint": "Oznacza tę aplikację jako naszywkę. Kilka naszywek można haftować w jednej serii, każdą z własną tkaniną.",
  "patch.bundleLabel": "Haftuj naszywki ({count}) w jednej serii",
  "patch.bundleHint": "Tkaninę kładziesz na wszystkich naszywkach naraz i przycinasz je razem, więc maszyna zatrzymuje się rzadziej.",
  "patch.blockedSingle": "Seria wymaga co najmniej dwóch naszywek.",
  "patch.blockedRehooping": "Serie są niedostępne, gdy wzór jest podzielony na kilka zapięć tamborka.",
  "patch.tackStopLabel": "Zatrzymanie po każdym przymocowaniu",
  "patch.tackStopHint": "Wyłączone: maszyna zatrzymuje się tylko raz, po przymocowaniu wszystkich naszywek.",
  "patch.stopSummary": "Zatrzymania maszyny: {bundled} zamiast {plain}",
  "patch.hint.placeFabricNth": "STOP: połóż tkaninę na naszywce {n} z {count} i wygładź ją, potem kontynuuj.",
  "patch.hint.placeFabricAll": "STOP: połóż tkaninę na wszystkich naszywkach ({count}) i wygładź ją, potem kontynuuj.",
  "patch.hint.trimFabricAll": "STOP: na wszystkich naszywkach ({count}) odetnij nadmiar tkaniny tuż przy ściegu mocującym, potem kontynuuj.",
} satisfies Translation<typeof english>;
