import type { messages as english } from '../en/patch';
import type { Translation } from '../message-keys';

export const messages = {
  "patch.sectionTitle": "Naszywki",
  "patch.isPatchLabel": "To jest naszywka",
  "patch.isPatchHint": "Naszywka to aplikacja, która tworzy podstawę emblematu. Kilka naszywek wzoru można haftować razem, z mniejszą liczbą zatrzymań.",
  "patch.bundleLabel": "Haftuj naszywki razem ({count})",
  "patch.bundleHint": "Najpierw wszystkie linie ułożenia, potem wszystkie ściegi mocujące, potem wszystkie pokrycia. Tkaninę kładziesz i przycinasz wtedy dla wszystkich naszywek naraz.",
  "patch.blockedSingle": "Wspólne haftowanie wymaga co najmniej dwóch naszywek.",
  "patch.blockedRehooping": "Przy przepinaniu tamborka naszywek nie można haftować razem.",
  "patch.tackStopLabel": "Zatrzymanie po każdym ściegu mocującym",
  "patch.tackStopHint": "Maszyna zatrzymuje się po przymocowaniu każdej naszywki, aby można było od razu przyciąć tkaninę. Wyłączone: jedno zatrzymanie po wszystkich ściegach mocujących.",
  "patch.stopSummary": "Zatrzymania: {bundled} zamiast {plain}",
  "patch.hint.placeFabricNth": "STOP: połóż tkaninę na naszywce {n} z {count} i wygładź ją, potem kontynuuj.",
  "patch.hint.placeFabricAll": "STOP: połóż tkaninę na wszystkich naszywkach ({count}) i wygładź ją, potem kontynuuj.",
  "patch.hint.trimFabricAll": "STOP: na wszystkich naszywkach ({count}) odetnij nadmiar tkaniny tuż przy ściegu mocującym, potem kontynuuj.",
} satisfies Translation<typeof english>;
