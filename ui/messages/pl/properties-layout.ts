import type { messages as english } from '../en/properties-layout';
import type { Translation } from '../message-keys';

export const messages = {
  "props.transformTitle": "Położenie i rozmiar",
  "props.coordinateX": "X (mm)",
  "props.coordinateY": "Y (mm)",
} satisfies Translation<typeof english>;
