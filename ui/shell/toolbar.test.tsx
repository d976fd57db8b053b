import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { type RecordingContext, testShellContext } from '../actions/testing';
import { settingsStore } from '../model/settings/settings-store';
import { translate } from '../messages/i18n';
import { type ShellContext, ShellContextValue } from '../window/shell-context';
import { Toolbar } from './Toolbar';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let context: RecordingContext & ShellContext;
beforeEach(() => {
  context = testShellContext(core);
});
const initialPause = settingsStore.getState().showCalcPause;
afterEach(() => settingsStore.setState({ showCalcPause: initialPause }));

function render(): string {
  for (const store of [context.editor, context.view, context.stitchFiles, settingsStore]) {
    (store as { getInitialState: () => unknown }).getInitialState = store.getState;
  }
  return renderToStaticMarkup(
    <ShellContextValue.Provider value={context}>
      <Toolbar />
    </ShellContextValue.Provider>,
  );
}

describe('the toolbar’s pause switch', () => {
  it.each([
    [false, false],
    [true, true],
  ])('with the setting %s is shown: %s', (setting, shown) => {
    settingsStore.setState({ showCalcPause: setting });
    const html = render();
    expect(html.includes('toolbar-pause')).toBe(shown);
    // The hoop button beside it stays either way.
    expect(html).toContain('hoop-btn');
  });
});

describe('undo and redo in a stitch-file tab', () => {
  const enabled = (html: string, title: string) => {
    const button = new RegExp(`<button[^>]*title="${title}"[^>]*>`).exec(html)?.[0];
    expect(button).toBeDefined();
    return !button!.includes('disabled');
  };
  const block = (id: string) => ({ id, color: { id: 'c', name: 'Blue', hex: '#2a5cc8' }, stitches: [{ x: 0, y: 0, cmd: 'stitch' as const }, { x: 5, y: 0, cmd: 'stitch' as const }] });

  it.each<[string, () => void, boolean, boolean]>([
    ['a file just opened', () => {}, false, false],
    ['after an edit', () => context.stitchFiles.getState().removeSelected(), true, false],
    ['after the edit is undone', () => (context.stitchFiles.getState().removeSelected(), context.stitchFiles.getState().undo()), false, true],
  ])('with %s follow that document’s history', (_, act, undo, redo) => {
    // The design tab behind has a step to undo, which the stitch-file tab must not offer.
    context.editor.getState().setDesignName('Edited');
    context.stitchFiles.getState().openPlan('rows.dst', 'dst', [block('a'), block('b')]);
    context.stitchFiles.getState().setSelection(['a']);
    act();
    const html = render();
    expect([enabled(html, translate('toolbar.undoTitle')), enabled(html, translate('toolbar.redoTitle'))]).toEqual([undo, redo]);
  });
});
