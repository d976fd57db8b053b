import { beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import type { Project } from '../../model/project';
import { fillObject, squarePath, testEditor, testEnv } from '../store/testing';
import { Outline, drawColorId, nextObjectName } from './drawing';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('names of drawn objects', () => {
  it.each([
    [['Line 2', 'Line 7'], 'Line 8'],
    [['Line', 'Line x'], 'Line 1'],
    [[], 'Line 1'],
    [['Line 3a', 'Lines 9', 'Line 04'], 'Line 5'],
  ])('among %j the next is %s', (names, expected) => {
    expect(nextObjectName('Line', names)).toBe(expected);
  });

  it('matches a label with pattern characters literally', () => {
    expect(nextObjectName('Form (1)', ['Form (1) 4', 'Form 11 9'])).toBe('Form (1) 5');
  });
});

describe('colour of drawn objects', () => {
  const project = (): Project => {
    const { editor } = testEditor(testEnv(core));
    editor.getState().addObjects([fillObject(core, 'a', squarePath(0, 0, 5), 'blue')]);
    return editor.getState().project;
  };

  it.each([
    ['the draw colour while in the palette', 'red', ['a'], 'red'],
    ['the first selected object when the draw colour is gone', 'gone', ['a'], 'blue'],
    ['the first palette entry otherwise', null, [], 'red'],
  ])('takes %s', (_, drawColor, selection, expected) => {
    expect(drawColorId(project(), selection, drawColor)).toBe(expected);
  });

  it('is empty in a design without palette', () => {
    expect(drawColorId({ ...project(), palette: [] }, [], null)).toBe('');
  });
});

describe('adding a drawn object', () => {
  it('gives a closed path fill defaults and an open one running defaults, in one undo step each', () => {
    const { editor } = testEditor(testEnv(core));
    const path = squarePath(0, 0, 10);
    editor.getState().addDrawnPath({ kind: 'rect', path, outline: Outline.Closed, drawColor: null });
    editor.getState().addDrawnPath({ kind: 'line', path, outline: Outline.Open, drawColor: 'blue' });
    const [rect, line] = editor.getState().project.objects;
    expect([rect!.name, rect!.params.mode, rect!.colorId]).toEqual(['Rectangle 1', 'fill', 'red']);
    expect([line!.name, line!.params.mode, line!.colorId]).toEqual(['Line 1', 'running', 'blue']);
    expect(editor.getState().selection).toEqual([line!.id]);
    expect(editor.getState().past).toHaveLength(2);
  });

  it('adds a shape of the table as a generator named after the shape', () => {
    const { editor } = testEditor(testEnv(core));
    editor.getState().addDrawnShape({ shape: 'star', box: { x: 0, y: 0, w: 20, h: 20 }, drawColor: null });
    const { project } = editor.getState();
    expect(project.objects).toHaveLength(1);
    expect(project.objects[0]!.name).toBe('Star 1');
    expect(project.objects[0]!.params.mode).toBe('fill');
    expect(Object.values(project.generators ?? {})[0]).toMatchObject({ kind: 'shape', shape: 'star', box: { w: 20, h: 20 } });
  });

  it('numbers every new object from 1, whether drawn with a tool or as a shape of the table', () => {
    const { editor } = testEditor(testEnv(core));
    const box = { x: 0, y: 0, w: 20, h: 20 };
    const path = squarePath(0, 0, 10);
    editor.getState().addDrawnShape({ shape: 'rect', box, drawColor: null });
    editor.getState().addDrawnPath({ kind: 'rect', path, outline: Outline.Closed, drawColor: null });
    editor.getState().addDrawnPath({ kind: 'ellipse', path, outline: Outline.Closed, drawColor: null });
    editor.getState().addDrawnShape({ shape: 'ellipse', box, drawColor: null });
    editor.getState().addDrawnShape({ shape: 'rect', box, drawColor: null });
    expect(editor.getState().project.objects.map((o) => o.name)).toEqual(['Rectangle 1', 'Rectangle 2', 'Ellipse 1', 'Ellipse 2', 'Rectangle 3']);
  });
});
