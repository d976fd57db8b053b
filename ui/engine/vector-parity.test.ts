import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { Project } from '../model/project';
import { type Core, loadCoreFromBytes } from './core';
import { readCoreWasm } from './testing';

// Core's native tests compare the same design with the same golden files
// (core/vector/vector_parity_test.cpp).
const data = new URL('../../core/tests/data/vector/', import.meta.url);
const text = (name: string) => readFileSync(new URL(name, data), 'utf8');
const design = JSON.parse(text('vector_design.json')) as Project;

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('the WebAssembly core draws a design as the native build does', () => {
  it('writes the SVG character for character', () => {
    expect(core.exportSvg(design)).toBe(text('vector_design.svg'));
  });

  it('writes the DXF character for character', () => {
    expect(core.exportDxf(design)).toBe(text('vector_design.dxf'));
  });

  it('refuses what is not a project', () => {
    expect(() => core.exportSvg(null as unknown as Project)).toThrow(/project/);
  });
});
