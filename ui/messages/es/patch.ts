import type { messages as english } from '../en/patch';
import type { Translation } from '../message-keys';

export const messages = {
  "patch.sectionTitle": "Parches",
  "patch.isPatchLabel": "Parche",
  "patch.isPatchHint": "Marca este aplique como parche. Varios parches se pueden bordar en un solo lote, cada uno con su propia tela.",
  "patch.bundleLabel": "Bordar los {count} parches en un lote",
  "patch.bundleHint": "Coloca la tela en todos los parches a la vez y recórtalos juntos, para que la máquina pare menos veces.",
  "patch.blockedSingle": "Un lote necesita al menos dos parches.",
  "patch.blockedRehooping": "Los lotes no están disponibles mientras el diseño se reparte en varios bastidores.",
  "patch.tackStopLabel": "Parada después de cada fijación",
  "patch.tackStopHint": "Si está desactivado, la máquina solo se detiene una vez, cuando todos los parches están fijados.",
  "patch.stopSummary": "{bundled} paradas de la máquina en lugar de {plain}",
  "patch.hint.placeFabricNth": "PARADA: coloca la tela sobre el parche {n} de {count} y alísala; después continúa.",
  "patch.hint.placeFabricAll": "PARADA: coloca la tela sobre los {count} parches y alísala; después continúa.",
  "patch.hint.trimFabricAll": "PARADA: en los {count} parches, recorta la tela sobrante cerca de la línea de fijación; después continúa.",
} satisfies Translation<typeof english>;
