import { describe, expect, it } from 'vitest';
import { fileStem, safeFileName, stitchDocBaseName } from './file-names';

describe('file names', () => {
  it.each([
    ['Rose', 'Rose'],
    ['  a<b>c:d"e/f\\g|h?i*j\u0001 ', 'a-b-c-d-e-f-g-h-i-j-'],
    ['..hidden. ', 'hidden'],
    ['', 'design'],
    [' - - ', 'design'],
    ['con', '_con'],
    ['LPT1.tsr', '_LPT1.tsr'],
    ['console', 'console'],
    ['Cafe\u0301', 'Café'],
  ])('safeFileName(%j) is %j', (name, safe) => expect(safeFileName(name)).toBe(safe));

  it.each([
    ['rose.dst', 'rose'],
    ['a.b.exp', 'a.b'],
    ['.dst', 'stickdatei'],
    ['rose', 'rose'],
  ])('stitchDocBaseName(%j) is %j', (name, stem) => expect(stitchDocBaseName(name)).toBe(stem));

  it.each([
    ['/home/a/Tulip.tsr', 'Tulip'],
    ['C:\\Designs\\ Rose .tsr', 'Rose'],
    ['tsr-document://x/Rose.tsr', 'Rose'],
    ['/a/.tsr', '.tsr'],
  ])('fileStem(%j) is %j', (path, stem) => expect(fileStem(path)).toBe(stem));
});
