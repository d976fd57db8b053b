import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { PaletteEntry } from '../model/palette';
import type { StitchCommand } from '../model/plan';
import { type Core, loadCoreFromBytes } from './core';
import { readCoreWasm } from './testing';

// Core's native test runs the same cases (core/machine/block_edits_test.cpp).
type Raw = [number, number, StitchCommand['cmd']];
const cases = JSON.parse(readFileSync(new URL('../../core/tests/data/machine/block_edit_cases.json', import.meta.url), 'utf8')) as {
  join: { name: string; blocks: Raw[][]; joined: Raw[] }[];
  pieces: { name: string; stitches: Raw[]; pieces: [number, number][] }[];
  trim: { name: string; stitches: Raw[]; at: number; toggled: { stitches: Raw[]; shift: number } | null }[];
  runs: { name: string; colors: PaletteEntry[]; hidden: boolean[]; runs: { first: number; count: number }[] }[];
  sort: { name: string; hexes: string[]; order: number[] }[];
  palette: {
    name: string;
    colors: PaletteEntry[];
    oldPalette: PaletteEntry[];
    newPalette: PaletteEntry[];
    replacements: Record<string, string>;
    result?: unknown;
    error?: string;
  }[];
};
const commands = (raw: readonly Raw[]): StitchCommand[] => raw.map(([x, y, cmd]) => ({ x, y, cmd }));

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('the WebAssembly core edits blocks as the native build does', () => {
  it.each(cases.join)('joins: $name', ({ blocks, joined }) => {
    expect(core.joinStitchBlocks(blocks.map(commands))).toEqual(commands(joined));
  });
  it.each(cases.pieces)('cuts at jumps: $name', ({ stitches, pieces }) => {
    expect(core.jumpPieces(commands(stitches))).toEqual(pieces);
  });
  it.each(cases.trim)('toggles a trim: $name', ({ stitches, at, toggled }) => {
    const answer = core.toggleTrimBefore(commands(stitches), at);
    expect(answer).toEqual(toggled && { stitches: commands(toggled.stitches), shift: toggled.shift });
  });
  it.each(cases.runs)('finds colour runs: $name', ({ colors, hidden, runs }) => {
    expect(core.sameColorRuns(colors, hidden)).toEqual(runs);
  });
  it.each(cases.sort)('sorts by colour: $name', ({ hexes, order }) => {
    expect(core.colorSortOrder(hexes)).toEqual(order);
  });
  it.each(cases.palette)('applies a palette: $name', ({ colors, oldPalette, newPalette, replacements, result, error }) => {
    const run = () => core.applyBlockPalette(colors, oldPalette, newPalette, replacements);
    if (error) expect(run).toThrow(error);
    else expect(run()).toEqual(result);
  });
});
