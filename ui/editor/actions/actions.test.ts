import { describe, expect, it, vi } from 'vitest';
import { shortcutsBlocked } from '../editor-guards';
import { type Action, type ActionContext, ActionRegistry, actionHelp, editorActions, installActionKeys } from '.';

// A window whose document holds elements of the given classes.
class FakeWindow extends EventTarget {
  readonly classes = new Set<string>();
  readonly document = {
    getElementsByClassName: (name: string) => (this.classes.has(name) ? [{}] : []),
  } as unknown as Document;
}

function key(name: string, init: Partial<KeyboardEvent> = {}): KeyboardEvent {
  return Object.assign(new Event('keydown', { cancelable: true }), { key: name, ...init }) as KeyboardEvent;
}

function action(name: string, keyTest?: (event: KeyboardEvent) => boolean, ran: string[] = []): Action {
  return { name, label: 'help.menu', perform: () => ran.push(name), ...(keyTest ? { keyTest } : {}) };
}

const context: ActionContext = { openDialog: () => {} };

function keyboard(actions: readonly Action[]) {
  const registry = new ActionRegistry();
  for (const entry of actions) registry.register(entry);
  const page = new FakeWindow();
  const stop = installActionKeys(registry, context, page as unknown as Window);
  return { page, stop };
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

  it("holds the editor's actions once their module is loaded, in its order", () => {
    expect(editorActions.all().map((entry) => `${entry.name} ${entry.label}`)).toEqual([
      'help help.menu',
      'about about.menu',
      'settings settings.menu',
      'save toolbar.save',
      'saveAs toolbar.saveAs',
      ...['Dst', 'Exp', 'Pes', 'Jef', 'Vp3', 'Xxx', 'Tap'].map((f) => `${f.toLowerCase()} toolbar.export${f}`),
      'all toolbar.exportAll',
      ...['Dst', 'Exp', 'Pes', 'Jef', 'Vp3', 'Xxx', 'Tap'].map((f) => `mh-${f.toLowerCase()} toolbar.exportMulti${f}`),
    ]);
  });
});

describe('keyboard road', () => {
  it('runs the action that takes the key and keeps the key from the browser', () => {
    const ran: string[] = [];
    const { page, stop } = keyboard([action('menuOnly', undefined, ran), action('undo', (e) => e.key === 'z' && e.ctrlKey, ran)]);
    const taken = key('z', { ctrlKey: true });
    const passed = key('z');
    page.dispatchEvent(taken);
    page.dispatchEvent(passed);
    expect(ran).toEqual(['undo']);
    expect([taken.defaultPrevented, passed.defaultPrevented]).toEqual([true, false]);

    stop();
    page.dispatchEvent(key('z', { ctrlKey: true }));
    expect(ran).toEqual(['undo']);
  });

  it('gives each key to the first action that takes it', () => {
    const asked: string[] = [];
    const ran: string[] = [];
    const test = (name: string, keyName: string) => (e: KeyboardEvent) => (asked.push(`${name}:${e.key}`), e.key === keyName);
    const { page } = keyboard([action('a', test('a', 'a'), ran), action('b', test('b', 'b'), ran), action('alsoB', test('alsoB', 'b'), ran)]);
    page.dispatchEvent(key('a'));
    page.dispatchEvent(key('b'));
    expect(asked).toEqual(['a:a', 'a:b', 'b:b']);
    expect(ran).toEqual(['a', 'b']);
  });

  it.each(['startup-screen', 'modal-backdrop', 'colorpick'])('rests while a .%s is in the document', (name) => {
    const ran: string[] = [];
    const { page } = keyboard([action('any', () => true, ran)]);
    page.classes.add(name);
    expect(shortcutsBlocked(page.document)).toBe(true);
    const blocked = key('z');
    page.dispatchEvent(blocked);
    expect(ran).toEqual([]);
    expect(blocked.defaultPrevented).toBe(false);

    page.classes.clear();
    page.dispatchEvent(key('z'));
    expect(ran).toEqual(['any']);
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

describe('help action', () => {
  it('opens the manual inside the window where no window of its own can be had', () => {
    const openDialog = vi.fn();
    actionHelp.perform({ openDialog });
    expect(openDialog).toHaveBeenCalledWith('help');
  });
});

describe('save actions', () => {
  it.each<[string, Partial<KeyboardEvent>, string | undefined]>([
    ['Ctrl+S', { ctrlKey: true }, 'save'],
    ['Command+S', { metaKey: true }, 'save'],
    ['Ctrl+Shift+S', { ctrlKey: true, shiftKey: true, key: 'S' }, 'saveAs'],
    ['Ctrl+Alt+S', { ctrlKey: true, altKey: true }, undefined],
    ['S alone', {}, undefined],
  ])('%s runs %s', (_, init, name) => {
    expect(editorActions.forKey(key('s', init))?.name).toBe(name);
  });

  it('saves the front tab in the mode of the action', () => {
    const save = vi.fn();
    editorActions.find('save')!.perform({ openDialog: () => {}, save });
    editorActions.find('saveAs')!.perform({ openDialog: () => {}, save });
    expect(save.mock.calls).toEqual([['save'], ['saveAs']]);
  });
});

describe('export actions', () => {
  it('ask the window for the export of their item', () => {
    const requests: unknown[] = [];
    const exporting: ActionContext = { openDialog: () => {}, exportDesign: (request) => requests.push(request) };
    for (const name of ['jef', 'all', 'mh-tap']) editorActions.find(name)!.perform(exporting);
    expect(requests).toEqual([{ kind: 'format', format: 'jef' }, { kind: 'all' }, { kind: 'rehoop', format: 'tap' }]);
  });
});
