import { describe, expect, it } from 'vitest';
import type { Project } from '../model/project';
import { clearRecents, readRecents, rememberRecent } from './recent-designs';
import type { RecoveryStorage } from '../window/recovery-slots';

function memory(): RecoveryStorage {
  const slots = new Map<string, string>();
  return { getItem: (s) => slots.get(s) ?? null, setItem: (s, t) => void slots.set(s, t), removeItem: (s) => void slots.delete(s) };
}

const project = (designName: string, image: unknown = null) => ({ designName, image, objects: [] }) as unknown as Project;
const writer = { serializeProject: (p: Project) => (p.image ? (() => { throw new Error('too large'); })() : JSON.stringify(p)) };

describe('recent designs', () => {
  it('keeps eight names, newest first, a repeated name moving to the front with its new content', () => {
    const storage = memory();
    for (let i = 1; i <= 9; i++) rememberRecent(storage, writer, project(`d${i}`), i);
    rememberRecent(storage, writer, project('d5'), 10);
    expect(readRecents(storage).map((r) => r.name)).toEqual(['d5', 'd9', 'd8', 'd7', 'd6', 'd4', 'd3', 'd2']);
    expect(readRecents(storage)[0]!.ts).toBe(10);
  });

  it('names an unnamed design "Design" and keeps one that only fails with its image without it', () => {
    const storage = memory();
    rememberRecent(storage, writer, project('', { dataUrl: 'x' }), 1);
    const [entry] = readRecents(storage);
    expect(entry!.name).toBe('Design');
    expect(JSON.parse(entry!.content).image).toBeNull();
    clearRecents(storage);
    expect(readRecents(storage)).toEqual([]);
    storage.setItem('hemforge:recent', '{"not": "a list"}');
    expect(readRecents(storage)).toEqual([]);
  });
});
