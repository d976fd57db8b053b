import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { shortcutsBlocked } from '../editor/editor-guards';
import { fillObject, squarePath } from '../editor/store/testing';
import type { ToolName } from '../editor/store/editor-state';
import { type Action, ActionRegistry, actionHelp, editorActions, installActionKeys } from '.';
import { type RecordingContext, testActionContext } from './testing';

// A window whose document holds elements of the given classes.
class FakeWindow extends EventTarget {
  readonly classes = new Set<string>();
  readonly document = {
    getElementsByClassName: (name: string) => (this.classes.has(name) ? [{}] : []),
  } as unknown as Document;
}

type Keys = Partial<Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey' | 'repeat'>>;

function key(name: string, init: Keys = {}, target?: object): KeyboardEvent {
  const event = Object.assign(new Event('keydown', { cancelable: true }), {
    key: name,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    repeat: false,
    ...init,
  }) as KeyboardEvent;
  if (target) Object.defineProperty(event, 'target', { value: target });
  return event;
}

function action(name: string, keyTest?: (event: KeyboardEvent) => boolean, ran: string[] = []): Action {
  return { name, label: 'help.menu', perform: () => ran.push(name), ...(keyTest ? { keyTest } : {}) };
}

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let context: RecordingContext;
beforeEach(() => {
  context = testActionContext(core);
});

function keyboard(actions: readonly Action[]) {
  const registry = new ActionRegistry();
  for (const entry of actions) registry.register(entry);
  const page = new FakeWindow();
  const stop = installActionKeys(registry, context, page as unknown as Window);
  return { page, stop };
}

function selectOne(): void {
  const state = context.editor.getState();
  state.addObjects([fillObject(core, 'a', squarePath(0, 0, 10))]);
  context.editor.getState().setSelection(['a']);
}

describe('action registry', () => {
  it('finds actions by name, in the order they registered, and no unknown name', () => {
    const registry = new ActionRegistry();
    const save = registry.register(action('save'));
    registry.register(action('about'));
    expect(registry.find('save')).toBe(save);
    expect(registry.find('saveAs')).toBeUndefined();
    expect(registry.all().map((entry) => entry.name)).toEqual(['save', 'about']);
  });

  it('refuses a second action of the same name', () => {
    const registry = new ActionRegistry();
    registry.register(action('about'));
    expect(() => registry.register(action('about'))).toThrow('an action named "about" is registered already');
  });
});

type Setup = 'selection' | 'clipboard' | 'pen';

// Every shortcut of the window: the key, the editor's state, and the action it picks (null: none).
const SHORTCUTS: readonly (readonly [string, Keys, Setup | null, string | null])[] = [
  ['?', {}, null, 'shortcuts'],
  ['?', { repeat: true }, null, null],
  ['s', { ctrlKey: true }, null, 'save'],
  ['s', { metaKey: true }, null, 'save'],
  ['S', { ctrlKey: true, shiftKey: true }, null, 'saveAs'],
  ['s', { ctrlKey: true, altKey: true }, null, null],
  ['z', { ctrlKey: true }, null, 'undo'],
  ['y', { ctrlKey: true }, null, 'redo'],
  ['Z', { ctrlKey: true, shiftKey: true }, null, 'redo'],
  ['g', { ctrlKey: true }, null, 'group'],
  ['G', { ctrlKey: true, shiftKey: true }, null, 'ungroup'],
  ['c', { ctrlKey: true }, 'selection', 'copy'],
  ['c', { ctrlKey: true }, null, null],
  ['x', { ctrlKey: true }, 'selection', 'cut'],
  ['x', { ctrlKey: true }, null, null],
  ['v', { ctrlKey: true }, 'clipboard', 'paste'],
  ['v', { ctrlKey: true }, null, null],
  ['d', { ctrlKey: true }, 'selection', 'duplicate'],
  ['d', { ctrlKey: true }, null, null],
  ['a', { ctrlKey: true }, null, 'selectAll'],
  ['Escape', {}, null, 'clearSelection'],
  ['Escape', {}, 'pen', null],
  ['Escape', { ctrlKey: true }, null, null],
  ['Delete', {}, 'selection', 'deleteSelection'],
  ['Backspace', {}, 'selection', 'deleteSelection'],
  ['Delete', {}, null, null],
  ['1', {}, null, 'tool.select'],
  ['2', {}, null, 'tool.node'],
  ['3', {}, null, 'tool.pen'],
  ['4', {}, null, 'tool.line'],
  ['5', {}, null, 'tool.rect'],
  ['6', {}, null, 'tool.ellipse'],
  ['7', {}, null, 'tool.pan'],
  ['9', {}, null, 'tool.knife'],
  ['k', {}, null, 'tool.knife'],
  ['K', { shiftKey: true }, null, 'tool.knife'],
  ['m', {}, null, 'tool.measure'],
  ['i', {}, null, 'tool.eyedropper'],
  ['p', {}, null, 'tool.freehand'],
  ['8', {}, null, 'text'],
  ['t', {}, null, 'text'],
  ['1', { repeat: true }, null, null],
  ['t', { repeat: true }, null, null],
  ['1', { ctrlKey: true }, null, null],
  ['3', { altKey: true }, null, null],
];

describe('shortcuts', () => {
  it.each(SHORTCUTS)('%s %o with %s picks %s', (name, keys, setup, expected) => {
    if (setup === 'selection') selectOne();
    if (setup === 'clipboard') {
      selectOne();
      context.editor.getState().copySelection();
      context.editor.getState().setSelection([]);
    }
    if (setup === 'pen') context.editor.getState().setTool('pen');
    expect(editorActions.forKey(key(name, keys), context)?.name ?? null).toBe(expected);
  });

  it.each<[string, ToolName]>([
    ['5', 'rect'],
    ['6', 'ellipse'],
    ['K', 'knife'],
  ])('the key %s picks the %s tool', (name, tool) => {
    const page = new FakeWindow();
    installActionKeys(editorActions, context, page as unknown as Window);
    page.dispatchEvent(key(name));
    expect(context.editor.getState().activeTool).toBe(tool);
  });

  it('Delete removes the selected objects and Escape clears the selection', () => {
    const page = new FakeWindow();
    installActionKeys(editorActions, context, page as unknown as Window);
    selectOne();
    context.editor.getState().addObjects([fillObject(core, 'b', squarePath(20, 0, 10))]);
    context.editor.getState().setSelection(['a']);
    page.dispatchEvent(key('Escape'));
    expect(context.editor.getState().selection).toEqual([]);
    context.editor.getState().setSelection(['b']);
    page.dispatchEvent(key('Delete'));
    expect(context.editor.getState().project.objects.map((o) => o.id)).toEqual(['a']);
  });

  it('Delete and the menu command leave a locked object of the selection in place', () => {
    const page = new FakeWindow();
    installActionKeys(editorActions, context, page as unknown as Window);
    context.editor.getState().addObjects([
      fillObject(core, 'free', squarePath(0, 0, 10)),
      { ...fillObject(core, 'held', squarePath(20, 0, 10)), locked: true },
    ]);
    const ids = () => context.editor.getState().project.objects.map((o) => o.id);
    context.editor.getState().setSelection(['free', 'held']);
    page.dispatchEvent(key('Delete'));
    expect(ids()).toEqual(['held']);
    context.editor.getState().setSelection(['held']);
    editorActions.find('deleteSelection')!.perform(context);
    expect(ids()).toEqual(['held']);
  });

  it('copy, paste, duplicate and cut reach the clipboard edits, each one undo step', () => {
    const page = new FakeWindow();
    installActionKeys(editorActions, context, page as unknown as Window);
    selectOne();
    const ids = () => context.editor.getState().project.objects.map((o) => o.id);
    page.dispatchEvent(key('c', { ctrlKey: true }));
    page.dispatchEvent(key('v', { ctrlKey: true }));
    expect(ids()).toHaveLength(2);
    page.dispatchEvent(key('d', { ctrlKey: true }));
    expect(ids()).toHaveLength(3);
    page.dispatchEvent(key('x', { ctrlKey: true }));
    expect(ids()).toHaveLength(2);
    for (const count of [3, 2, 1]) {
      context.editor.getState().undo();
      expect(ids()).toHaveLength(count);
    }
    expect(context.toasts).toEqual([]);
  });
});

describe('keyboard road', () => {
  const input = { tagName: 'INPUT', type: 'text' };
  const slider = { tagName: 'INPUT', type: 'range' };
  const editable = { tagName: 'DIV', isContentEditable: true };

  // Where the window stands, and whether a tool key and Ctrl+S still run.
  it.each<[string, (page: FakeWindow) => object | undefined, boolean, boolean]>([
    ['on the design', () => undefined, true, true],
    ['typing in a field', () => input, false, true],
    ['typing in an editable element', () => editable, false, true],
    ['on a range slider', () => slider, true, true],
    ['over a modal', (page) => void page.classes.add('modal-backdrop'), false, false],
    ['over the start-up screen', (page) => void page.classes.add('startup-screen'), false, true],
    ['over a colour picker', (page) => void page.classes.add('colorpick'), false, true],
    ['on a stitch-file tab', () => void context.stitchFiles.getState().openDoc({ name: 'r', sourceFormat: 'dst', blocks: [], palette: [] }, 's1'), false, true],
  ])('%s: tool key %s, Ctrl+S %s', (_, arrange, toolKeyRuns, saveRuns) => {
    const ran: string[] = [];
    const registry = new ActionRegistry();
    registry.register({ ...action('save', undefined, ran), keyTest: editorActions.find('save')!.keyTest!, keyScope: editorActions.find('save')!.keyScope! });
    registry.register({ ...action('tool', undefined, ran), keyTest: editorActions.find('tool.pen')!.keyTest! });
    const page = new FakeWindow();
    installActionKeys(registry, context, page as unknown as Window);
    const target = arrange(page);
    const tool = key('3', {}, target);
    const save = key('s', { ctrlKey: true }, target);
    page.dispatchEvent(tool);
    page.dispatchEvent(save);
    expect([ran.includes('tool'), ran.includes('save')]).toEqual([toolKeyRuns, saveRuns]);
    expect([tool.defaultPrevented, save.defaultPrevented]).toEqual([toolKeyRuns, saveRuns]);
    if (page.classes.size > 0) expect(shortcutsBlocked(page.document)).toBe(true);
  });

  it('gives each key to the first action that takes it, and stops when asked', () => {
    const asked: string[] = [];
    const ran: string[] = [];
    const test = (name: string, keyName: string) => (e: KeyboardEvent) => (asked.push(`${name}:${e.key}`), e.key === keyName);
    const { page, stop } = keyboard([action('a', test('a', 'a'), ran), action('b', test('b', 'b'), ran), action('alsoB', test('alsoB', 'b'), ran)]);
    page.dispatchEvent(key('a'));
    page.dispatchEvent(key('b'));
    expect(asked).toEqual(['a:a', 'a:b', 'b:b']);
    expect(ran).toEqual(['a', 'b']);
    stop();
    page.dispatchEvent(key('a'));
    expect(ran).toEqual(['a', 'b']);
  });

  it('leaves a key alone that an earlier listener took', () => {
    const ran: string[] = [];
    const { page } = keyboard([action('any', () => true, ran)]);
    const taken = key('Escape');
    taken.preventDefault();
    page.dispatchEvent(taken);
    expect(ran).toEqual([]);
  });
});

describe('save actions', () => {
  it('save the front tab in the mode of the action', () => {
    editorActions.find('save')!.perform(context);
    editorActions.find('saveAs')!.perform(context);
    expect(context.saves).toEqual(['save', 'saveAs']);
  });
});

describe('help action', () => {
  it('opens the manual inside the window where no window of its own can be had', () => {
    const openDialog = vi.fn();
    actionHelp.perform({ ...context, openDialog });
    expect(openDialog).toHaveBeenCalledWith({ kind: 'help' });
  });
});

describe('export actions', () => {
  it('ask the window for the export of their item', () => {
    for (const name of ['jef', 'all', 'mh-tap']) editorActions.find(name)!.perform(context);
    expect(context.exports).toEqual([{ kind: 'format', format: 'jef' }, { kind: 'all' }, { kind: 'rehoop', format: 'tap' }]);
  });
});
