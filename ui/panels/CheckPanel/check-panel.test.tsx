import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { testShellContext } from '../../actions/testing';
import { translate } from '../../messages/i18n';
import type { CheckMessage } from '../../model/plan';
import type { DesignCheckState } from '../../preview/design-checks';
import { type ShellContext, ShellContextValue } from '../../window/shell-context';
import { CheckPanel } from './CheckPanel';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

const DENSE: CheckMessage = { objectId: 'a', severity: 'warn', messageKey: 'check.dense', messageParams: { name: 'Leaf', mm: '0.14' }, at: { x: 1, y: 2 } };
const OUTSIDE: CheckMessage = { objectId: 'b', severity: 'error', messageKey: 'check.outsideHoop', messageParams: { name: 'Stem' }, at: { x: 0, y: 0 } };

function render(context: ShellContext): string {
  for (const store of [context.editor, context.view, context.checks, context.failures, context.heat]) {
    (store as { getInitialState: () => unknown }).getInitialState = store.getState;
  }
  return renderToStaticMarkup(
    <ShellContextValue.Provider value={context}>
      <CheckPanel />
    </ShellContextValue.Provider>,
  );
}

describe('the check panel', () => {
  it.each<[string, (tab: string) => Partial<DesignCheckState>, string[]]>([
    ['while the checks run', (tab) => ({ tabId: tab, result: null }), [translate('check.running')]],
    ['for a result of another tab', () => ({ tabId: 'elsewhere', result: [DENSE] }), [translate('check.running')]],
    ['without findings', (tab) => ({ tabId: tab, result: [] }), ['is-clear', translate('check.none')]],
    [
      'with findings',
      (tab) => ({ tabId: tab, result: [DENSE, OUTSIDE] }),
      ['class="problem problem-warn"', 'class="problem problem-error"', translate('check.outsideHoop', { name: 'Stem' }), '0.14'],
    ],
  ])('shows %s', (_name, state, expected) => {
    const context = testShellContext(core);
    context.checks.setState(state(context.editor.getState().activeTabId));
    const html = render(context);
    for (const text of expected) expect(html).toContain(text);
    expect(html).toContain(translate('check.showHeat'));
  });

  it('shows the failure panel with its retry when the checks of the tab failed', () => {
    const context = testShellContext(core);
    const tab = context.editor.getState().activeTabId;
    context.checks.setState({ tabId: tab, result: null });
    context.failures.getState().reportCalcFailure('check', tab, true, { diagnostic: { stage: 'stitch-plan', messageKey: 'plan.failed' } });
    const html = render(context);
    expect(html).toContain('ss-failure-panel');
    expect(html).toContain(translate('compute.retry'));
    expect(html).not.toContain(translate('check.running'));
  });
});
