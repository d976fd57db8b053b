import { renderToStaticMarkup } from 'react-dom/server';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { TURN_FLAT, squarePath } from '../../editor/store/testing';
import { setLocale } from '../../messages/i18n';
import type { DesignObject } from '../../model/project';
import type { IthParams } from '../../model/stitch-params';
import { createGestureStore } from '../../tools';
import { Emphasis, ObjectView } from '../ObjectView';
import { askIthConstruction } from './ith-construction';
import { IthOverlay } from './IthOverlay';

// The worker answers at once: a seam run, a cutting ring, a fix ring, three folds.
vi.mock('../../engine/stitch-job-requests', () => {
  const ring = [{ x: 0, y: 0 }, { x: 10, y: 0 }, { x: 10, y: 10 }];
  const answer = (value: unknown) => () => ({ promise: Promise.resolve(value), release: () => {} });
  return {
    requestIthSeam: answer([ring]),
    requestIthCut: answer({ rings: [ring] }),
    requestIthFront: answer({ rings: [ring] }),
    requestIthEnvelope: answer([ring, ring, ring]),
  };
});

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

const POUCH: IthParams = { ...(TURN_FLAT as IthParams), openings: [{ ring: 0, position: 0.625, lengthMm: 30, purpose: 'turn' }] };
const pouch = (params: IthParams, locked = false): DesignObject => ({
  id: 'p', name: 'p', path: squarePath(0, 0, 60), colorId: 'red', params, visible: true, locked,
});

function overlay(object: DesignObject, handles = true) {
  return renderToStaticMarkup(
    <svg>
      <IthOverlay
        core={core}
        object={object}
        objects={[object]}
        hex="#cc2222"
        px={4}
        touch={false}
        handles={handles}
        gesture={createGestureStore()}
        onHandle={() => {}}
      />
    </svg>,
  );
}

describe('the in-the-hoop overlay', () => {
  it('draws the pending construction faded and the answered one in full', async () => {
    const object = pouch(POUCH);
    const before = overlay(object);
    expect(before).not.toContain('ith-seam');
    // Three handles on the one opening, labelled as the fields they change.
    expect(before.match(/data-handle="ith:opening:0:/g)).toHaveLength(3);
    expect(before).toContain('<title>Length (mm)</title>');
    await new Promise<void>((done) => askIthConstruction(object.path, POUCH, done));
    await new Promise((resolve) => setTimeout(resolve, 0));
    const after = overlay(object);
    expect(after).toMatch(/class="ith-cut"[^>]*opacity="0.8"/);
    expect(after).toMatch(/class="ith-seam"[^>]*opacity="1"/);
    expect(after).toMatch(/class="ith-front"[^>]*opacity="0.65"/);
  });

  it('shows no handles on a locked object or with another tool', () => {
    expect(overlay(pouch(POUCH, true))).not.toContain('data-handle');
    expect(overlay(pouch(POUCH), false)).not.toContain('data-handle');
  });

  it('leaves the opening out of the outline, and draws a kind the engine cannot compute as its path only', () => {
    const view = (params: IthParams) =>
      renderToStaticMarkup(
        <svg>
          <ObjectView core={core} object={pouch(params)} hex="#cc2222" emphasis={Emphasis.Plain} px={4} stitchView={false} />
        </svg>,
      );
    // One open stretch: the path text starts at the opening's end (15, 60).
    expect(view(POUCH)).toMatch(/class="ith-outline" d="M15 60L/);
    const zip = view({ ...POUCH, kind: 'zip-pouch' });
    expect(zip).not.toContain('ith-outline');
    expect(zip).toContain('stroke="#cc2222"');
  });
});
