import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../engine/core';
import { readCoreWasm } from '../engine/testing';
import { type RecordingContext, testShellContext } from '../actions/testing';
import { settingsStore } from '../model/settings/settings-store';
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
