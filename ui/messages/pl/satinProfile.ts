import type { messages as english } from '../en/satinProfile';
import type { Translation } from '../message-keys';

export const messages = {
  "satinProfile.title": "Profil szerokości",
  "satinProfile.info": "Pozwala kolumnie satyny zmieniać szerokość wzdłuż linii. Przeciągaj punkty profilu albo dodawaj nowe.",
  "satinProfile.hint": "Kliknij profil, aby dodać punkt · przeciągaj punkty, aby zmienić położenie i szerokość · Del usuwa punkt",
  "satinProfile.position": "Położenie (%)",
  "satinProfile.remove": "Usuń punkt",
  "satinProfile.smooth": "Wygładź",
  "satinProfile.smoothHint": "Wyrównuje profil w łagodne przejście.",
  "satinProfile.point": "Punkt na {position} %: szerokość {width} mm",
  "satinProfile.narrowWarning": "Satynę węższą niż 1,5 mm trudno wyhaftować czysto. Najpierw zrób próbę.",
} satisfies Translation<typeof english>;
