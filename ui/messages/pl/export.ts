import type { messages as english } from '../en/export';
import type { Translation } from '../message-keys';

export const messages = {
  "export.progress.preparing": "Przygotowywanie eksportu …",
  "export.progress.destination": "Wybieranie miejsca docelowego …",
  "export.progress.writing": "Zapisywanie plików …",
  "ith.export.done": "Wyeksportowano pliki hafciarskie.",
  "ith.export.doneNoVp3": "Wyeksportowano pliki hafciarskie. Pominięto VP3, bo ten format nie zachowuje bezpiecznych objazdów przeskoków.",
  "ith.worksheet.instructions": "Kroki pracy",
} satisfies Translation<typeof english>;
