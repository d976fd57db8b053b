import { beforeEach, describe, expect, it, vi } from 'vitest';

const bridge = vi.hoisted(() => ({
  handler: undefined as ((paths: string[]) => unknown) | undefined,
  files: new Map<string, Uint8Array>(),
}));

vi.mock('../host/host-bridge', () => ({
  onOpenedFiles: vi.fn(async (handler: (paths: string[]) => unknown) => {
    bridge.handler = handler;
    return () => {};
  }),
  readOpenedFile: vi.fn(async (path: string) => {
    const bytes = bridge.files.get(path);
    if (!bytes) throw new Error('not an openable file type');
    return bytes;
  }),
}));

const { createOpenedFilesStore, startOpenedFiles, takeOpenedFiles } = await import('./opened-files');
const { onOpenedFiles } = await import('../host/host-bridge');

describe('opened files', () => {
  const openedFilesStore = createOpenedFilesStore();
  beforeEach(() => {
    bridge.files.clear();
    openedFilesStore.setState({ pending: [] });
  });

  it('reads every delivered path in order, keeps failures beside the files, and subscribes once', async () => {
    bridge.files.set('/d/rose.dst', new Uint8Array([1, 2, 3]));
    bridge.files.set('/d/tulip.tsr', new Uint8Array([4]));
    await Promise.all([startOpenedFiles(openedFilesStore), startOpenedFiles(openedFilesStore)]);
    expect(onOpenedFiles).toHaveBeenCalledTimes(1);

    await bridge.handler!(['/d/rose.dst', '/d/notes.inf', '/d/tulip.tsr']);
    expect(takeOpenedFiles(openedFilesStore)).toEqual([
      { path: '/d/rose.dst', bytes: new Uint8Array([1, 2, 3]) },
      { path: '/d/notes.inf', error: 'not an openable file type' },
      { path: '/d/tulip.tsr', bytes: new Uint8Array([4]) },
    ]);
    expect(takeOpenedFiles(openedFilesStore)).toEqual([]);

    await bridge.handler!(['/d/rose.dst']);
    expect(openedFilesStore.getState().pending).toHaveLength(1);
  });

  it('hands every file to a window that takes them as they come, however many arrive', async () => {
    const paths = ['/d/a.dst', '/d/b.pes', '/d/c.jef', '/d/d.tap'];
    for (const path of paths) bridge.files.set(path, new Uint8Array([1]));
    await startOpenedFiles(openedFilesStore);
    const taken: string[] = [];
    const stop = openedFilesStore.subscribe(() => taken.push(...takeOpenedFiles(openedFilesStore).map((f) => f.path)));
    await bridge.handler!(paths);
    stop();
    expect(taken).toEqual(paths);
  });
});
