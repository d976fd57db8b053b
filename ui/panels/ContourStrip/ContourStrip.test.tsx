import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { testShellContext } from '../../actions/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import { contourSessionFor } from '../../editor/strips/contour-session';
import { setLocale } from '../../messages/i18n';
import { ShellContextValue } from '../../window/shell-context';
import { ContourStrip } from './ContourStrip';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

describe('the appliqué contour strip', () => {
  it('stands only while the session runs, with Create held back until the outline is final', () => {
    const context = testShellContext(core);
    const session = contourSessionFor(context.editor);
    (session as { getInitialState: () => unknown }).getInitialState = session.getState;
    const render = () =>
      renderToStaticMarkup(
        <ShellContextValue.Provider value={context}>
          <ContourStrip />
        </ShellContextValue.Provider>,
      );
    expect(render()).toBe('');
    context.editor.getState().addObjects([fillObject(core, 'a', squarePath(0, 0, 10))]);
    context.editor.getState().setSelection(['a']);
    session.getState().start();
    const shown = render();
    expect(shown).toContain('Appliqué contour');
    expect(shown).toContain('Calculating preview');
    expect(shown).toMatch(/<button[^>]*disabled=""[^>]*>Create contour/);
    expect(shown).not.toContain('Try again');
    session.setState({ status: 'failed' });
    expect(render()).toMatch(/role="alert"[^>]*>The preview could not be calculated/);
    expect(render()).toContain('Try again');
    session.getState().stop();
  });
});
