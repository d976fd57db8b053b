// Finds the message keys that the interface sources name: in lookup calls,
// and as plain data (a toast's key, a menu entry's label, an engine error's
// key) wherever a string looks like a key of one of the catalogue's families.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { listedKeys } from './catalogue';

const uiRoot = fileURLToPath(new URL('../..', import.meta.url));
const sourceFolders = ['app', 'canvas', 'controls', 'documents', 'editor', 'engine', 'help', 'host', 'model', 'panels', 'tools'];

/**
 * Strings that read like keys but are never looked up: an update check's
 * internal failure marker, which the notice shows as "updates.failed".
 */
const notMessageKeys = new Set(['updates.invalid']);

export interface KeyUse {
  readonly key: string;
  readonly file: string;
}

export interface FamilyUse {
  /** The key's text before the first substitution, ending in "." or a segment's start. */
  readonly prefix: string;
  /** The text after the last substitution. */
  readonly suffix: string;
  readonly file: string;
}

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'node_modules' ? [] : sourceFiles(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/** Comments name keys in prose; only code counts. A "//" after ":" is a URL, not a comment. */
function withoutComments(source: string): string {
  return source.replace(/\/\*[\s\S]*?\*\//g, '').replace(/(^|[^:])\/\/.*$/gm, '$1');
}

const families = new Set(listedKeys.map(({ key }) => key.split('.')[0]!));
const keyShaped = /^([a-z][A-Za-z0-9]*)(\.[A-Za-z0-9:_-]+)+$/;

export function scanSource(source: string, file: string): { keys: KeyUse[]; families: FamilyUse[] } {
  const code = withoutComments(source);
  const keys: KeyUse[] = [];
  const familyUses: FamilyUse[] = [];
  for (const match of code.matchAll(/'([^'\n]*)'|"([^"\n]*)"/g)) {
    const text = match[1] ?? match[2]!;
    const shape = keyShaped.exec(text);
    if (shape && families.has(shape[1]!) && !notMessageKeys.has(text)) keys.push({ key: text, file });
  }
  // A lookup's first argument is a key whatever its family.
  for (const match of code.matchAll(/\b(?:translate|translateDynamic|t)\(\s*(?:'([^'\n]+)'|"([^"\n]+)")/g)) {
    const text = match[1] ?? match[2]!;
    if (!keyShaped.test(text) || !families.has(text.split('.')[0]!)) keys.push({ key: text, file });
  }
  for (const match of code.matchAll(/`([^`]*)`/g)) {
    const template = match[1]!;
    const first = template.indexOf('${');
    if (first < 0) {
      const shape = keyShaped.exec(template);
      if (shape && families.has(shape[1]!)) keys.push({ key: template, file });
      continue;
    }
    const prefix = template.slice(0, first);
    const shape = /^([a-z][A-Za-z0-9]*)\./.exec(prefix);
    if (!shape || !families.has(shape[1]!) || !/^[A-Za-z0-9.:_-]+$/.test(prefix)) continue;
    familyUses.push({ prefix, suffix: template.slice(template.lastIndexOf('}') + 1), file });
  }
  return { keys, families: familyUses };
}

export function codeKeyUses(): { keys: KeyUse[]; families: FamilyUse[] } {
  const keys: KeyUse[] = [];
  const familyUses: FamilyUse[] = [];
  for (const folder of sourceFolders) {
    for (const path of sourceFiles(join(uiRoot, folder))) {
      const found = scanSource(readFileSync(path, 'utf8'), relative(uiRoot, path));
      keys.push(...found.keys);
      familyUses.push(...found.families);
    }
  }
  return { keys, families: familyUses };
}
