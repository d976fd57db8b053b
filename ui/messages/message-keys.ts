/**
 * The English catalogue is the reference of the message keys: `MessageKey`
 * is the union of the keys of its namespace modules, so `translate` with a
 * key that English does not hold fails the type check. Every other
 * language's module of a namespace declares itself a `Translation` of the
 * English module, which holds it to exactly the English keys.
 *
 *   import type { messages as english } from '../en/compute';
 *   export const messages = { "compute.retry": "Spróbuj ponownie" } satisfies Translation<typeof english>;
 */
import { messages as appearance } from './en/appearance';
import { messages as common } from './en/common';
import { messages as compute } from './en/compute';
import { messages as documents } from './en/documents';
import { messages as help } from './en/help';
import { messages as iosDocuments } from './en/iosDocuments';
import { messages as panels } from './en/panels';
import { messages as startup } from './en/startup';
import { messages as symmetry } from './en/symmetry';
import { messages as updates } from './en/updates';

/** One entry per module of messages/en; a module missing here gives no keys. */
export const englishNamespaces = { appearance, common, compute, documents, help, iosDocuments, panels, startup, symmetry, updates };

type English = typeof englishNamespaces;

export type MessageKey = { [Namespace in keyof English]: keyof English[Namespace] & string }[keyof English];

/** A language's module of one namespace: each key of the English module, with its text. */
export type Translation<EnglishModule extends Readonly<Record<string, string>>> = {
  readonly [Key in keyof EnglishModule]: string;
};
