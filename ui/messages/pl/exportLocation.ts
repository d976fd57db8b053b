import type { messages as english } from '../en/exportLocation';
import type { Translation } from '../message-keys';

export const messages = {
  "exportLocation.title": "Eksport zapisany",
  "exportLocation.filesHint": "Pliki hafciarskie są w aplikacji Pliki, w folderze Tessaryn:",
  "exportLocation.filesPath": "Pliki → Na moim iPadzie → Tessaryn",
  "exportLocation.photosHint": "Obraz jest w aplikacji Zdjęcia, w Twojej bibliotece:",
  "exportLocation.photosPath": "Zdjęcia → Biblioteka → Ostatnie",
  "exportLocation.never": "Nie pokazuj ponownie",
} satisfies Translation<typeof english>;
