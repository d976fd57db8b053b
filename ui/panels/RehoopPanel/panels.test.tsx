import type { ReactElement } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { type RecordingContext, testShellContext } from '../../actions/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import { translate } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import { type ShellContext, ShellContextValue } from '../../window/shell-context';
import { DesignPanel, type FootprintSource } from '../DesignPanel/DesignPanel';
import { RehoopPanel } from './RehoopPanel';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

let context: RecordingContext & ShellContext;
beforeEach(() => {
  context = testShellContext(core);
});

// Footprints that never arrive: the size waits.
const pending: FootprintSource = () => ({ key: 'k', job: () => ({ promise: new Promise(() => {}), release: () => {} }) });
// A server render reads each store's initial state; these tests draw the state they set up.
function render(node: ReactElement): string {
  for (const store of [context.editor, context.view, context.plans]) {
    (store as { getInitialState: () => unknown }).getInitialState = store.getState;
  }
  return renderToStaticMarkup(<ShellContextValue.Provider value={context}>{node}</ShellContextValue.Provider>);
}
const patch = (id: string, x: number): DesignObject => ({
  ...fillObject(core, id, squarePath(x, 0, 10)),
  params: { ...core.defaultStitchParams('applique'), isPatch: true } as DesignObject['params'],
});

describe('the design panel', () => {
  it('an empty design has no size, no patches section and says how to begin', () => {
    const html = render(<DesignPanel footprints={pending} />);
    expect(html).toContain(translate('props.noObjects'));
    expect(html).toContain('<output class="design-size">—</output>');
    expect(html).not.toContain(translate('patch.sectionTitle'));
  });

  it('waits for the stitch size and keeps the target fields off until it is known', () => {
    context.editor.getState().addObjects([fillObject(core, 'a', squarePath(0, 0, 20))]);
    const html = render(<DesignPanel footprints={pending} />);
    expect(html).toContain('<output class="design-size">…</output>');
    const width = translate('props.targetWidth');
    expect(html).toContain(`aria-label="${width}" disabled=""`);
  });

  it('one patch cannot be batched and says why', () => {
    context.editor.getState().addObjects([patch('p', 0)]);
    const html = render(<DesignPanel footprints={pending} />);
    expect(html).toContain(translate('patch.blockedSingle'));
    expect(html).toMatch(/role="switch" disabled/);
  });

  it('batched patches show the stops they save', () => {
    context.editor.getState().addObjects([patch('p1', -30), patch('p2', 0), patch('p3', 30)]);
    context.editor.getState().setBundlePatches(true);
    const html = render(<DesignPanel footprints={pending} />);
    expect(html).toContain(translate('patch.stopSummary', { bundled: 4, plain: 6 }));
  });
});

describe('the re-hooping panel', () => {
  const wide = () => context.editor.getState().addObjects([fillObject(core, 'w', squarePath(-120, -20, 40)), fillObject(core, 'e', squarePath(80, -20, 40))]);

  it('shows nothing while multi-hoop is off', () => {
    context.view.getState().setMultiHoop({ enabled: false });
    expect(render(<RehoopPanel />)).toBe('');
  });

  it('a design that fits its hoop needs no grid', () => {
    context.view.getState().setMultiHoop({ enabled: true, mode: 'grid' });
    context.editor.getState().addObjects([fillObject(core, 'a', squarePath(0, 0, 20))]);
    expect(render(<RehoopPanel />)).toContain(translate('props.multiHoopFits'));
  });

  it('counts the grid over a wide design, and the seam is centred already', () => {
    context.view.getState().setMultiHoop({ enabled: true, mode: 'grid', hoopOverlapMm: 12, offsetMm: { x: 0, y: 0 } });
    wide();
    const html = render(<RehoopPanel />);
    expect(html).toContain(translate('props.multiHoopCount', { n: 3, c: 3, r: 1 }));
    expect(html).toContain(`disabled="">${translate('props.multiHoopCenterSeam')}`);
  });

  it('lists free hoops with their size choice, the turned one marked', () => {
    context.view.getState().setMultiHoop({ enabled: true, mode: 'manual' });
    wide();
    context.editor.getState().setManualHoops([
      { x: -130, y: -50, w: 100, h: 100 },
      { x: 70, y: -50, w: 100, h: 100, rot: 90 },
    ]);
    const html = render(<RehoopPanel />);
    expect(html).toContain(translate('props.multiHoopManualCount', { n: 2 }));
    expect(html).toContain(`${translate('props.multiHoopHoopN', { n: 2 })}<span class="free-hoop-turned"> ↻90°</span>`);
    expect(html).toContain(`aria-label="${translate('props.multiHoopHoopSize', { n: 1 })}"`);
  });
});
