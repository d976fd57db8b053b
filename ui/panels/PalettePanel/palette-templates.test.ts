import { beforeAll, describe, expect, it, vi } from 'vitest';
import { type Core, loadCoreFromBytes } from '../../engine/core';
import { readCoreWasm } from '../../engine/testing';
import {
  MAX_TEMPLATES,
  type PaletteTemplate,
  TEMPLATES_CHANGED_EVENT,
  TEMPLATES_KEY,
  type TemplateStorage,
  readPaletteTemplates,
  removePaletteTemplate,
  savePaletteTemplate,
  writePaletteTemplates,
} from './palette-templates';

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

function memory(initial?: unknown): TemplateStorage & { text(): string | null } {
  let stored: string | null = initial === undefined ? null : typeof initial === 'string' ? initial : JSON.stringify(initial);
  return {
    getItem: (key) => (key === TEMPLATES_KEY ? stored : null),
    setItem: (key, value) => {
      if (key === TEMPLATES_KEY) stored = value;
    },
    text: () => stored,
  };
}

const red = { id: 'r', name: 'Red', hex: '#ff0000' };
const thread = { id: 'catalog:sulky-40:502', name: 'Cornsilk', hex: '#efc810', thread: { manufacturer: 'Gunold', series: 'SULKY 40', code: '502' } };
const warm: PaletteTemplate = { id: 't1', name: 'Warm', colors: [red, thread] };
const cool: PaletteTemplate = { id: 't2', name: 'Cool', colors: [{ id: 'b', name: 'Blue', hex: '#0000ff' }] };

describe('reading the templates', () => {
  it('gives the stored list, without reserved ids', () => {
    const storage = memory({ version: 1, templates: [warm, { id: 'builtin-palette:sea', name: 'Sea', colors: [] }, cool] });
    expect(readPaletteTemplates(core, storage).map((t) => t.id)).toEqual(['t1', 't2']);
    expect(readPaletteTemplates(core, storage)[0]?.colors[1]?.thread?.code).toBe('502');
  });

  it.each([
    ['nothing stored', undefined],
    ['text that is not JSON', '{"version":1,'],
    ['another version', { version: 2, templates: [warm] }],
    ['templates not a list', { version: 1, templates: {} }],
    ['a name of blanks only', { version: 1, templates: [warm, { ...cool, name: '   ' }] }],
    ['a name over 100 characters', { version: 1, templates: [{ ...cool, name: 'x'.repeat(101) }] }],
    ['an empty id', { version: 1, templates: [{ ...cool, id: '' }] }],
    ['two templates with one id', { version: 1, templates: [warm, { ...cool, id: 't1' }] }],
    ['a bad colour', { version: 1, templates: [{ ...cool, colors: [{ id: 'x', name: 'x', hex: 'blue' }] }] }],
    ['colours not a list', { version: 1, templates: [{ ...cool, colors: 'red' }] }],
  ])('reads %s as no templates, and leaves the stored text as it was', (_name, stored) => {
    const storage = memory(stored);
    const before = storage.text();
    expect(readPaletteTemplates(core, storage)).toEqual([]);
    expect(storage.text()).toBe(before);
  });

  it('gives no templates when the storage itself fails', () => {
    const storage: TemplateStorage = { getItem: () => { throw new Error('denied'); }, setItem: () => {} };
    expect(readPaletteTemplates(core, storage)).toEqual([]);
  });
});

describe('writing and saving templates', () => {
  it('stores version 1, drops reserved ids and locks, and announces the change', () => {
    const storage = memory();
    const heard = vi.fn();
    const page = new EventTarget();
    page.addEventListener(TEMPLATES_CHANGED_EVENT, heard);
    vi.stubGlobal('dispatchEvent', page.dispatchEvent.bind(page));
    const locked = { ...warm, colors: [{ ...red, locked: true as const }] };
    writePaletteTemplates(core, [locked, { id: 'builtin-palette:graphite', name: 'G', colors: [] }], storage);
    vi.unstubAllGlobals();
    expect(JSON.parse(storage.text() ?? '')).toEqual({ version: 1, templates: [{ id: 't1', name: 'Warm', colors: [red] }] });
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['too many templates', Array.from({ length: MAX_TEMPLATES + 1 }, (_, i) => ({ ...cool, id: `t${i}` })), 'invalid palette templates'],
    ['a bad template', [warm, { ...cool, name: '' }], 'invalid palette template'],
    ['a repeated id', [warm, { ...cool, id: 't1' }], 'invalid palette templates'],
  ])('refuses %s and keeps the stored list', (_name, templates, message) => {
    const storage = memory({ version: 1, templates: [cool] });
    const before = storage.text();
    expect(() => writePaletteTemplates(core, templates, storage)).toThrow(message);
    expect(storage.text()).toBe(before);
  });

  it('keeps the stored list when the storage refuses the write', () => {
    const stored = JSON.stringify({ version: 1, templates: [cool] });
    const full: TemplateStorage = { getItem: () => stored, setItem: () => { throw new Error('quota'); } };
    expect(() => savePaletteTemplate(core, warm, null, full)).toThrow('quota');
    expect(readPaletteTemplates(core, full)).toEqual([cool]);
  });

  it('appends a new template, renames an opened one and removes one', () => {
    const storage = memory();
    savePaletteTemplate(core, warm, null, storage);
    savePaletteTemplate(core, cool, null, storage);
    const opened = readPaletteTemplates(core, storage)[0] as PaletteTemplate;
    savePaletteTemplate(core, { ...opened, name: 'Sunny' }, opened, storage);
    expect(readPaletteTemplates(core, storage).map((t) => `${t.id}:${t.name}`)).toEqual(['t1:Sunny', 't2:Cool']);
    removePaletteTemplate(core, 't1', storage);
    expect(readPaletteTemplates(core, storage).map((t) => t.id)).toEqual(['t2']);
  });

  it.each([
    ['a new template whose id is taken', (s: TemplateStorage) => savePaletteTemplate(core, { ...cool, id: 't1' }, null, s)],
    ['a template changed in another window since it was opened', (s: TemplateStorage) => {
      const opened = readPaletteTemplates(core, s)[0] as PaletteTemplate;
      savePaletteTemplate(core, { ...opened, name: 'Other window' }, opened, s);
      savePaletteTemplate(core, { ...opened, name: 'This window' }, opened, s);
    }],
    ['a template removed since it was opened', (s: TemplateStorage) => {
      const opened = readPaletteTemplates(core, s)[0] as PaletteTemplate;
      removePaletteTemplate(core, 't1', s);
      savePaletteTemplate(core, { ...opened, name: 'Late' }, opened, s);
    }],
    ['an edit whose id differs from the opened one', (s: TemplateStorage) => savePaletteTemplate(core, { ...warm, id: 'x' }, warm, s)],
  ])('refuses %s', (_name, act) => {
    const storage = memory({ version: 1, templates: [warm] });
    expect(() => act(storage)).toThrow('palette template changed');
    expect(readPaletteTemplates(core, storage).every((t) => t.name !== 'This window' && t.name !== 'Late')).toBe(true);
  });
});
