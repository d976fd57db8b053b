import type { messages as english } from '../en/common';
import type { Translation } from '../message-keys';

export const messages = {
  "app.title": "Tessaryn",
  "app.notAvailable": "Niedostępne w tej wersji.",
  "common.ok": "OK",
  "common.cancel": "Anuluj",
  "common.apply": "Zastosuj",
  "common.close": "Zamknij",
  "common.delete": "Usuń",
  "common.width": "Szerokość",
  "common.height": "Wysokość",
  "common.mm": "mm",
  "lang.aria": "Język",
} satisfies Translation<typeof english>;
