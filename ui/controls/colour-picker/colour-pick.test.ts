import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import { fillObject, squarePath, testEditor, testEnv } from '../../editor/store/testing';
import { cancelColorPick, createColourPickStore, requestColorPick, takeColourPickPress } from './colour-pick';

const colourPickStore = createColourPickStore();

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});
afterEach(() => cancelColorPick(colourPickStore));

// A hit path of the canvas, as far as the press reads it.
const hitOf = (id: string) => ({ closest: () => ({ getAttribute: () => id }) }) as unknown as Element;

function picking() {
  const { editor } = testEditor(testEnv(core));
  const applique = { ...fillObject(core, 'patch', squarePath(10, 0, 5), 'blue'), params: { ...core.defaultStitchParams('applique'), fabricHex: '#d0a060' } };
  editor.getState().addObjects([fillObject(core, 'plain', squarePath(0, 0, 5), 'red'), applique]);
  editor.getState().setTool('knife');
  const picked: string[] = [];
  requestColorPick(colourPickStore, editor, (hex) => picked.push(hex));
  return { editor, picked };
}

describe('the colour pick request', () => {
  it('turns the tool into the eyedropper until an object is pressed, then gives the tool back', () => {
    const { editor, picked } = picking();
    expect(editor.getState().activeTool).toBe('eyedropper');
    const before = editor.getState().project;
    // Presses off any object, or with another button, are swallowed and keep waiting.
    expect(takeColourPickPress(colourPickStore, null, 0)).toBe(true);
    expect(takeColourPickPress(colourPickStore, hitOf('plain'), 2)).toBe(true);
    expect(colourPickStore.getState().pending).not.toBeNull();
    expect(takeColourPickPress(colourPickStore, hitOf('plain'), 0)).toBe(true);
    expect(picked).toEqual(['#cc2222']);
    expect(editor.getState().activeTool).toBe('knife');
    expect(editor.getState().project).toBe(before);
    expect(takeColourPickPress(colourPickStore, hitOf('plain'), 0)).toBe(false);
  });

  it("answers an appliqué's fabric colour, not its thread", () => {
    const { picked } = picking();
    takeColourPickPress(colourPickStore, hitOf('patch'), 0);
    expect(picked).toEqual(['#d0a060']);
  });

  it('ends without a colour on cancel', () => {
    const { editor, picked } = picking();
    cancelColorPick(colourPickStore);
    expect(picked).toEqual([]);
    expect(editor.getState().activeTool).toBe('knife');
  });
});
