import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';
import { describe, expect, it } from 'vitest';

// The web view's own dialogs carry its title and the page's address, not the
// program's: every question the window asks goes through its own modal.
const PAGE_DIALOGS = new Set(['alert', 'confirm', 'prompt']);
const GLOBALS = new Set(['window', 'globalThis', 'self']);

const UI = dirname(fileURLToPath(import.meta.url));
const SKIPPED_FOLDERS = new Set(['node_modules', 'dist', 'dist-test', 'e2e', 'bench', 'testing']);
const TEST_FILE = /(\.test\.tsx?|\.bench\.ts|(^|\/)testing\.tsx?)$/;

function productSources(folder = UI): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = join(folder, entry.name);
    if (entry.isDirectory()) return SKIPPED_FOLDERS.has(entry.name) ? [] : productSources(full);
    return /\.tsx?$/.test(entry.name) && !entry.name.endsWith('.d.ts') && !TEST_FILE.test(relative(UI, full)) ? [full] : [];
  });
}

/** The calls of the page's own dialogs in one source text, as "line: text". */
function pageDialogCalls(name: string, text: string): string[] {
  const source = ts.createSourceFile(name, text, ts.ScriptTarget.Latest, true, name.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  // A file's own `confirm` (a handler, a prop) is not the page's.
  const declared = new Set<string>();
  const calls: ts.CallExpression[] = [];
  const visit = (node: ts.Node) => {
    if ((ts.isVariableDeclaration(node) || ts.isFunctionDeclaration(node) || ts.isParameter(node) || ts.isBindingElement(node)) && node.name && ts.isIdentifier(node.name)) {
      declared.add(node.name.text);
    }
    if (ts.isImportSpecifier(node)) declared.add(node.name.text);
    if (ts.isCallExpression(node)) calls.push(node);
    ts.forEachChild(node, visit);
  };
  visit(source);
  const found: string[] = [];
  for (const call of calls) {
    const callee = call.expression;
    const global = ts.isPropertyAccessExpression(callee) && ts.isIdentifier(callee.expression) && GLOBALS.has(callee.expression.text) && PAGE_DIALOGS.has(callee.name.text);
    const bare = ts.isIdentifier(callee) && PAGE_DIALOGS.has(callee.text) && !declared.has(callee.text);
    if (global || bare) found.push(`${source.getLineAndCharacterOfPosition(call.getStart()).line + 1}: ${call.getText()}`);
  }
  return found;
}

describe('questions in the window', () => {
  it.each([
    ['window.confirm(t("x"))', 1],
    ['globalThis.alert("x"); self.prompt("y")', 2],
    ['if (!confirm("x")) return;', 1],
    ['const confirm = () => 1; confirm();', 0],
    ['function f({ confirm }: { confirm: () => void }) { confirm(); }', 0],
    ['dialog.confirm(); window.confirmLabel("x")', 0],
  ])('the check finds the page dialogs in %s: %i', (text, count) => {
    expect(pageDialogCalls('case.ts', text)).toHaveLength(count);
  });

  it('never use the web view’s own alert, confirm or prompt', () => {
    const files = productSources();
    expect(files.length).toBeGreaterThan(100);
    const offenders = files.flatMap((file) => {
      const text = readFileSync(file, 'utf8');
      // Only a file that names one of them needs reading closely.
      if (!/\b(alert|confirm|prompt)\s*\(/.test(text)) return [];
      return pageDialogCalls(file, text).map((call) => `${relative(UI, file)}:${call}`);
    });
    expect(offenders).toEqual([]);
  });
});
