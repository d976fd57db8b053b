import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import type { StitchPlan } from '../model/plan';
import { type Core, loadCoreFromBytes } from './core';
import { MACHINE_FORMATS, type MachinePlan } from './operations/machine';
import { readCoreWasm } from './testing';

// Core's native tests compare the same cases with the same golden files
// (core/machine/machine_parity_test.cpp).
const data = new URL('../../core/tests/data/machine/', import.meta.url);
const fixtures = new URL('../../core/tests/data/machine-files/', import.meta.url);
const cases = JSON.parse(readFileSync(new URL('parity_cases.json', data), 'utf8')) as {
  readonly designName: string;
  readonly plan: MachinePlan;
  readonly opened: readonly string[];
};

// Tiny damaged files, shared with core's native tests (stitch_file_test.cpp):
// each part is a hex text or [byte, count].
type Part = string | readonly [number, number];
const damaged = JSON.parse(readFileSync(new URL('damaged_cases.json', data), 'utf8')) as {
  readonly damaged: readonly { readonly name: string; readonly parts: readonly Part[]; readonly missing: string }[];
  readonly empty: readonly { readonly name: string; readonly parts: readonly Part[] }[];
};

function bytesOfParts(parts: readonly Part[]): Uint8Array {
  const out: number[] = [];
  for (const part of parts) {
    if (typeof part === 'string') out.push(...Buffer.from(part, 'hex'));
    else out.push(...new Array<number>(part[1]).fill(part[0]));
  }
  return new Uint8Array(out);
}

function bytes(url: URL): Uint8Array {
  return new Uint8Array(readFileSync(url));
}

function companionOf(name: string): Uint8Array | null {
  try {
    return bytes(new URL(name.replace(/\.[^.]*$/, '.inf'), fixtures));
  } catch {
    return null;
  }
}

let core: Core;
beforeAll(async () => {
  core = await loadCoreFromBytes(readCoreWasm());
});

describe('the WebAssembly core writes and reads machine files as the native build does', () => {
  it.each(MACHINE_FORMATS)('writes %s byte for byte', (format) => {
    const file = core.machineFileBytes(format, cases.plan, cases.designName);
    expect(file).toBeInstanceOf(Uint8Array);
    expect(Buffer.from(file).equals(bytes(new URL(`parity.${format}`, data)))).toBe(true);
  });

  it('writes the .inf side file byte for byte', () => {
    expect(Buffer.from(core.writeInfSidecar(cases.plan)).equals(bytes(new URL('parity.inf', data)))).toBe(true);
  });

  it.each(cases.opened)('opens %s into the same plan', (name) => {
    const plan: StitchPlan = core.openStitchFile(name, bytes(new URL(name, fixtures)), companionOf(name));
    expect(JSON.stringify(plan)).toBe(readFileSync(new URL(`opened/${name}.json`, data), 'utf8'));
  });

  it('opens its own files again with the same needles', () => {
    for (const format of ['dst', 'tap', 'exp', 'jef', 'vp3', 'xxx'] as const) {
      const bytes = core.machineFileBytes(format, cases.plan, 'x');
      // VP3 and XXX are written only: their read-back reads them.
      const plan =
        format === 'vp3' || format === 'xxx' ? core.readBackStitchFile(format, bytes) : core.openStitchFile(`again.${format}`, bytes);
      // + 0 turns -0 into 0 on both sides.
      const needles = plan.stitches.filter((c) => c.cmd === 'stitch').map((c) => [Math.round(c.x * 10) + 0, Math.round(c.y * 10) + 0]);
      let x = 0;
      let y = 0;
      const expected: number[][] = [];
      for (const c of cases.plan.stitches) {
        if (c.cmd === 'stitch' || c.cmd === 'jump') {
          x = Math.round(c.x * 10) + 0;
          y = Math.round(c.y * 10) + 0;
        }
        if (c.cmd === 'stitch') expected.push([x, y]);
      }
      expect(needles, format).toEqual(expected);
    }
  });

  it('passes on the writers and readers messages', () => {
    expect(() => core.machineFileBytes('vp3', { ...cases.plan, requiresExplicitJumps: true }, 'x')).toThrow(
      'ith.error.zipVp3',
    );
    expect(() => core.openStitchFile('design.vp3', new Uint8Array([1, 2, 3]))).toThrow('Unsupported stitch file: design.vp3');
    expect(() => core.readBackStitchFile('dst' as never, new Uint8Array([1]))).toThrow('Only VP3 and XXX files are read back: dst');
    expect(() => core.openStitchFile('short.dst', new Uint8Array(10))).toThrow('DST: file shorter than the 512-byte header');
    expect(() => core.machineFileBytes('dst', { stitches: [{ x: 1, y: 1, cmd: 'hop' as never }], threadOrder: [] }, 'x')).toThrow(
      'invalid stitch plan: command 0 has an unknown cmd',
    );
  });

  it.each(damaged.damaged)('refuses the damaged $name with what is missing', ({ name, parts, missing }) => {
    expect(() => core.openStitchFile(name, bytesOfParts(parts))).toThrow(`Stitch file is damaged: ${name} (${missing})`);
  });

  it.each(damaged.empty)('opens the well-formed $name without stitches as an empty plan', ({ name, parts }) => {
    expect(core.openStitchFile(name, bytesOfParts(parts)).stats.stitchCount).toBe(0);
  });

  it('writes the .bmp picture and names the readable formats', () => {
    const white = new Uint8Array(100 * 100 * 4).fill(255);
    const bmp = core.writeBmpPreview(white, 100, 100);
    expect(bmp.length).toBe(11078);
    expect(bmp[1078]).toBe(255);
    expect(() => core.writeBmpPreview(white, 100000, 1)).toThrow('BMP preview size out of range');
    expect(core.stitchFormatFromName('Rose.PES')).toBe('pes');
    expect(core.stitchFormatFromName('Rose.vp3')).toBeNull();
  });
});
