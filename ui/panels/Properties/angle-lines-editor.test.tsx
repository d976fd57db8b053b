import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { testShellContext } from '../../actions/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import { setLocale, translate } from '../../messages/i18n';
import { type ShellContext, ShellContextValue } from '../../window/shell-context';
import { AngleLinesEditor } from './AngleLinesEditor';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

function render(drawable: boolean): string {
  const context: ShellContext = testShellContext(core);
  (context.editor as { getInitialState: () => unknown }).getInitialState = context.editor.getState;
  const objects = [fillObject(core, 'f', squarePath(0, 0, 10))];
  return renderToStaticMarkup(
    <ShellContextValue.Provider value={context}>
      <AngleLinesEditor objects={objects} apply={() => {}} drawable={drawable} />
    </ShellContextValue.Provider>,
  );
}

describe('the angle lines of a fill', () => {
  it('offer drawing a line on the canvas only where the objects are on it', () => {
    expect(render(true)).toContain(translate('fillAngle.addButton'));
    // A stitch file's live block is not on the design canvas: the fill-angle tool cannot reach it.
    expect(render(false)).not.toContain(translate('fillAngle.addButton'));
  });
});
