import { describe, expect, it } from 'vitest';
import { PAINTER_KEY, type Painter, choosePainter, storedPainter } from './painter-choice';

describe('the stitch picture painter', () => {
  const cases: [string, string | null, Painter | null, Painter][] = [
    ['a real chip draws with WebGL2', 'ANGLE (NVIDIA, NVIDIA GeForce GTX 1060 Direct3D11 vs_5_0 ps_5_0)', null, 'webgl'],
    ['SwiftShader is software', 'ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)', null, '2d'],
    ['llvmpipe is software', 'llvmpipe (LLVM 15.0.6, 256 bits)', null, '2d'],
    ['a renderer that calls itself software', 'Software Rasterizer', null, '2d'],
    ['forced WebGL2 on software', 'SwiftShader', 'webgl', 'webgl'],
    ['forced 2D on a real chip', 'Mesa Intel(R) UHD Graphics 620', '2d', '2d'],
    ['no WebGL2 is 2D even when WebGL2 is forced', null, 'webgl', '2d'],
  ];
  it.each(cases)('%s', (_name, renderer, forced, painter) => {
    expect(choosePainter({ renderer }, forced)).toBe(painter);
  });

  it('reads only the two painters from storage', () => {
    const storage = (value: string | null) => ({ getItem: (key: string) => (key === PAINTER_KEY ? value : null) });
    expect(storedPainter(storage('webgl'))).toBe('webgl');
    expect(storedPainter(storage('2d'))).toBe('2d');
    expect(storedPainter(storage('gpu'))).toBeNull();
    expect(storedPainter(storage(null))).toBeNull();
    expect(storedPainter({ getItem: () => { throw new Error('denied'); } })).toBeNull();
  });
});
