import type { messages as english } from '../en/joined-symmetry';
import type { Translation } from '../message-keys';

export const messages = {
  "symmetry.drawing.copiesHint": "Todo lo que dibujes se repite como copias reflejadas alrededor del eje.",
  "symmetry.joined.drawHint": "Dibuja en una zona: el dibujo se refleja en todas las zonas y se une en una sola forma.",
  "symmetry.drawing.enable": "Activar el dibujo simétrico: {mode}",
  "symmetry.drawing.disable": "Desactivar el dibujo simétrico: {mode}",
  "symmetry.drawing.hold": "Mantén pulsado para elegir el modo",
  "symmetry.joined.zones": "Zonas",
  "symmetry.joined.activate": "Dibujar en la zona {n}",
  "symmetry.joined.locked": "Zona {n} (bloqueada)",
  "symmetry.joined.unlocked": "Zona {n}",
  "symmetry.joined.unlockHint": "Mantén pulsado para desbloquear",
  "symmetry.joined.busy": "Calculando la forma conectada …",
  "symmetry.drawing.off": "Dibujo simétrico desactivado",
  "symmetry.drawing.copies": "Copias reflejadas",
  "symmetry.joined.active": "Zona activa {n}",
  "symmetry.joined.failed": "No se pudo calcular la simetría conectada. Se conservan los objetos existentes.",
  "symmetry.joined.trail": "Rama",
  "symmetry.joined.trailNumber": "Rama {n}",
  "symmetry.joined.draw": "Forma conectada",
  "symmetry.joined.invalidRegion": "La zona de trabajo no es válida. Vuelve a elegirla.",
  "symmetry.joined.empty": "El origen no genera ningún contorno utilizable. Se conservan los objetos existentes.",
  "symmetry.joined.unsupported": "Este tipo de dibujo no se puede usar en la simetría conectada.",
  "symmetry.joined.wholeOnly": "Mueve toda la simetría junto con su eje, no una sola parte.",
} satisfies Translation<typeof english>;
