import type { messages as english } from '../en/satinProfile';
import type { Translation } from '../message-keys';

export const messages = {
  "satinProfile.title": "Zmienna szerokość",
  "satinProfile.info": "Satyna zmienia szerokość na długości linii. Przeciągaj punkty profilu w górę i w dół; kliknięcie dodaje punkt.",
  "satinProfile.hint": "Poziomo: położenie na linii, pionowo: szerokość. Strzałki przesuwają zaznaczony punkt, Delete go usuwa.",
  "satinProfile.position": "Położenie",
  "satinProfile.remove": "Usuń punkt",
  "satinProfile.smooth": "Wygładź",
  "satinProfile.smoothHint": "Wyrównuje nagłe zmiany szerokości, aby kształt przechodził płynnie.",
  "satinProfile.point": "Punkt na {position} %: szerokość {width} mm",
  "satinProfile.narrowWarning": "Satynę węższą niż 1,5 mm trudno wyhaftować czysto. Najpierw zrób próbę.",
} satisfies Translation<typeof english>;
