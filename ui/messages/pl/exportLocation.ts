import type { messages as english } from '../en/exportLocation';
import type { Translation } from '../message-keys';

export const messages = {
  "exportLocation.title": "Gdzie zapisano eksport",
  "exportLocation.filesHint": "Plik jest w folderze, który wybrano w aplikacji Pliki:",
  "exportLocation.filesPath": "Pliki → wybrany folder",
  "exportLocation.photosHint": "Film lub obraz jest w aplikacji Zdjęcia:",
  "exportLocation.photosPath": "Zdjęcia → Ostatnie",
  "exportLocation.never": "Nie pokazuj ponownie",
} satisfies Translation<typeof english>;
