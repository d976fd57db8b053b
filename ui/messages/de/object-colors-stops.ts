import type { messages as english } from '../en/object-colors-stops';
import type { Translation } from '../message-keys';

export const messages = {
  "color.pickObject": "Farbe von einem Objekt übernehmen",
  "color.pickObjectHint": "Klicke auf der Arbeitsfläche auf ein Objekt, um seine Farbe zu übernehmen.",
  "object.stopAfter": "Nach diesem Objekt anhalten",
  "object.stopAfterSelection": "Nach der Auswahl anhalten",
  "object.stopAfterInfo": "Die Maschine hält nach „{name}“ an, etwa damit du Stoff auflegen kannst. Starte sie danach neu, um weiterzumachen.",
  "object.stopAfterHint": "Stopp nach „{name}“. Starte die Maschine neu, um weiterzumachen.",
} satisfies Translation<typeof english>;
