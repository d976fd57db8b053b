import type { messages as english } from '../en/applique';
import type { Translation } from '../message-keys';

export const messages = {
  "applique.hint.placeFabric": "PARADA: coloca la tela del aplique y alísala; después continúa.",
  "satin.foamStop": "PARADA: coloca la espuma 3D sobre la zona (algo más grande; con adhesivo en spray si hace falta); después continúa.",
  "applique.hint.trimFabric": "PARADA: recorta la tela sobrante cerca de la línea de fijación; después continúa.",
} satisfies Translation<typeof english>;
