import type { messages as english } from '../en/compute';
import type { Translation } from '../message-keys';

export const messages = {
  "compute.retry": "Erneut versuchen",
} satisfies Translation<typeof english>;
