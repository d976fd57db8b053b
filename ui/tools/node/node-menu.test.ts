import { beforeAll, describe, expect, it } from 'vitest';
import { canvasMenuEntries } from '../../canvas/canvas-menu';
import type { MenuEntry } from '../../controls/ContextMenuPopup';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { fillObject, squarePath } from '../../editor/store/testing';
import { setLocale } from '../../messages/i18n';
import type { Path } from '../../model/path';
import type { DesignObject } from '../../model/project';
import { at, toolContext } from '../testing';
import { nodeBarState, nodeMenuOptions } from './node-menu';
import { type NodeTool, createNodeTool } from './node-tool';
import { createRedworkRequestStore } from '../../editor/redwork-request';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
  setLocale('en');
});

const line = (...points: [number, number][]): Path => ({
  subpaths: [{ closed: false, anchors: points.map(([x, y]) => ({ p: { x, y }, hIn: null, hOut: null, smooth: false })) }],
});
const running = (id: string, path: Path): DesignObject => ({ ...fillObject(core, id, path), params: core.defaultStitchParams('running') });
const hexagon: Path = {
  subpaths: [{ closed: true, anchors: Array.from({ length: 6 }, (_, i) => ({ p: { x: 10 * Math.cos(i), y: 10 * Math.sin(i) }, hIn: null, hOut: null, smooth: false })) }],
};

function setup(objects: DesignObject[], keys: string[] = []) {
  const made = toolContext(core);
  const state = () => made.editor.getState();
  state().addObjects(objects);
  state().setSelection(objects.map((o) => o.id));
  state().setTool('node');
  const tool = createNodeTool(made.context) as NodeTool;
  tool.setSelected(new Set(keys));
  const menu = () => canvasMenuEntries(made.editor, createRedworkRequestStore(), nodeMenuOptions(tool)).filter((e): e is MenuEntry => e !== null);
  const labels = () => menu().map((e) => (e.disabled ? `(${e.label})` : e.label));
  const click = (label: string) => menu().find((e) => e.label === label)!.onClick();
  return { ...made, tool, state, labels, click };
}

const NODE_ENTRIES = ['Delete node', 'Delete', 'Smooth or sharpen node', 'Connect', '(Connect)', 'Open path here', 'Leave cover open here', 'Close cover gap', 'Set start here'];
const nodeEntries = (labels: string[]) => labels.filter((l) => NODE_ENTRIES.includes(l));

describe('the node entries of the context menu', () => {
  it.each([
    ['no node chosen: the objects’ Delete, connect unavailable', () => [running('a', line([0, 0], [5, 5], [10, 0]))], [],
      ['Delete', 'Smooth or sharpen node', '(Connect)', 'Open path here']],
    ['two ends that join', () => [running('a', line([0, 0], [10, 0])), running('b', line([20, 0], [30, 0]))], ['a:0:1', 'b:0:0'],
      ['Delete node', 'Smooth or sharpen node', 'Connect', 'Open path here']],
    ['an open line’s last anchor: its start', () => [running('a', line([0, 0], [5, 5], [10, 0]))], ['a:0:2'],
      ['Delete node', 'Smooth or sharpen node', '(Connect)', 'Open path here', 'Set start here']],
    ['a run on an appliqué: the cover gap', () => [{ ...fillObject(core, 'ap', hexagon), params: core.defaultStitchParams('applique') }], ['ap:0:1', 'ap:0:2'],
      ['Delete node', 'Smooth or sharpen node', '(Connect)', 'Open path here', 'Leave cover open here']],
  ])('%s', (_what, objects, keys, entries) => {
    expect(nodeEntries(setup(objects(), keys).labels())).toEqual(entries);
  });

  it('acts on the anchor hovered when it opened, though the pointer left it since', () => {
    const t = setup([fillObject(core, 'sq', squarePath(0, 0, 10))]);
    t.tool.pointerMove(at(10, 0));
    const options = nodeMenuOptions(t.tool);
    t.tool.pointerMove(at(20, 20));
    options.onDeleteNodes!();
    expect(t.state().project.objects[0]!.path.subpaths[0]!.anchors.map((a) => [a.p.x, a.p.y])).toEqual([[0, 0], [10, 10], [0, 10]]);
  });

  it('turns the gap entry into its removal once the gap is there', () => {
    const t = setup([{ ...fillObject(core, 'ap', hexagon), params: core.defaultStitchParams('applique') }], ['ap:0:5', 'ap:0:0']);
    t.click('Leave cover open here');
    expect(nodeEntries(t.labels())).toContain('Close cover gap');
    t.click('Close cover gap');
    expect((t.state().project.objects[0]!.params as { coverGaps?: unknown[] }).coverGaps).toEqual([]);
  });
});

describe('the node row of the context bar', () => {
  it('runs the commands by key and tells when the ends can join', () => {
    const t = setup([running('a', line([0, 0], [10, 0])), running('b', line([20, 0], [30, 0]))], ['a:0:1', 'b:0:0']);
    const bar = nodeBarState(t.tool);
    expect([bar.nodeCanConnect, bar.coverGap]).toEqual([true, null]);
    bar.run('connect');
    expect(t.state().project.objects.map((o) => o.id)).toEqual(['a']);
    expect(nodeBarState(t.tool).nodeCanConnect).toBe(false);
    t.tool.setSelected(new Set(['a:0:1']));
    nodeBarState(t.tool).run('del');
    expect(t.state().project.objects[0]!.path.subpaths[0]!.anchors).toHaveLength(3);
  });
});
