import { Buffer } from 'node:buffer';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, settle, stubPage } from './testing';

type Bridge = typeof import('./host-bridge');

const IPAD = { userAgent: 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X)', platform: 'iPad', maxTouchPoints: 5 };
const ANDROID = { userAgent: 'Mozilla/5.0 (Linux; Android 14; Tab)', platform: 'Linux aarch64', maxTouchPoints: 5 };

async function loadBridge(host: ReturnType<typeof fakeHost> | undefined, navigator: Partial<Navigator>) {
  stubPage({ navigator: { ...navigator, languages: ['en'] }, internals: host?.internals });
  vi.resetModules();
  const bridge: Bridge = await import('./host-bridge');
  return bridge;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('IosDocumentError', () => {
  it.each<[string, string]>([
    ['iOS only', 'The file could not be read or saved at this location. Check the connection and available space, or choose another folder.'],
    ['publication.invalid', 'The file could not be read or saved at this location. Check the connection and available space, or choose another folder.'],
    ['iosDocuments.error.name', 'The filename is invalid.'],
    ['iosDocuments.error.unknownCode', 'iosDocuments.error.unknownCode'],
  ])('the code %s shows %s and keeps its code', async (code, message) => {
    const bridge = await loadBridge(undefined, {});
    const error = new bridge.IosDocumentError(code);
    expect(error.message).toBe(message);
    expect(error.code).toBe(code);
  });

  it('wraps every failure of invokeIosDocuments, error objects by their message', async () => {
    const host = fakeHost({
      ios_read_companion: () => {
        throw new Error('iosDocuments.error.access');
      },
      ios_stage_media: () => {
        throw 'iOS only';
      },
    });
    const bridge = await loadBridge(host, IPAD);
    await expect(bridge.iosReadCompanion('tsr-document://a/b')).rejects.toMatchObject({ code: 'iosDocuments.error.access' });
    await expect(bridge.iosStageMedia('a.png', new Uint8Array([1]))).rejects.toBeInstanceOf(bridge.IosDocumentError);
  });
});

describe('iOS road', () => {
  it.each<[string, { name: string; sidecars?: { ext: string; data: string }[] }[], string[]]>([
    ['one file with side files', [{ name: 'a.exp', sidecars: [{ ext: 'inf', data: '' }, { ext: 'bmp', data: '' }] }], ['a.exp', 'a.inf', 'a.bmp']],
    ['a name without a dot', [{ name: 'design', sidecars: [{ ext: 'inf', data: '' }] }], ['design', 'design.inf']],
    ['two files', [{ name: 'x.dst' }, { name: 'y.v1.pes' }], ['x.dst', 'y.v1.pes']],
  ])('exportTargetNames of %s', async (_, files, names) => {
    const bridge = await loadBridge(undefined, IPAD);
    expect(bridge.exportTargetNames(files.map((file) => ({ ...file, data: '' })))).toEqual(names);
  });

  it('saves a single project file as kind "project" and remembers the display path', async () => {
    const host = fakeHost({
      ios_document: () => ({ targetId: 't1', displayPath: 'Files/Motif.TSR' }),
      ios_save_files: () => ({ displayPath: 'Files/Motif.TSR', reference: 'tsr-document://d1/Motif.TSR', count: 1 }),
    });
    const bridge = await loadBridge(host, IPAD);
    expect(await bridge.exportFileNative('Motif.TSR', 'ab')).toBe('tsr-document://d1/Motif.TSR');
    expect(host.calls[0]!.args).toEqual({
      request: {
        action: 'chooseTarget',
        names: ['Motif.TSR'],
        kind: 'project',
        replaceTitle: 'Replace existing files?',
        replaceAction: 'Replace',
        cancelAction: 'Cancel',
      },
    });
    expect(host.calls[1]!.args).toEqual({ targetId: 't1', files: [{ name: 'Motif.TSR', data: [97, 98], sidecars: [] }] });
    expect(bridge.lastDisplayPath()).toBe('Files/Motif.TSR');
  });

  it('asks for kind "export" with two project files and writes nothing when no target is chosen', async () => {
    const host = fakeHost({ ios_document: () => ({ cancelled: true, targetId: 't1' }) });
    const bridge = await loadBridge(host, IPAD);
    expect(await bridge.exportFilesNative([{ name: 'a.tsr', data: '' }, { name: 'b.tsr', data: '' }])).toBeNull();
    expect((host.calls[0]!.args as { request: { kind: string } }).request.kind).toBe('export');
    expect(host.commands()).toEqual(['ios_document']);
  });

  it('takes the iOS commands only for references and the desktop road for other paths', async () => {
    const host = fakeHost({
      ios_read_document: () => [1, 2],
      read_opened_file: () => new Uint8Array([9]),
      ios_document: () => ({ reference: 'tsr-document://d/New.tsr' }),
    });
    const bridge = await loadBridge(host, IPAD);
    expect(await bridge.readOpenedFile('tsr-document://d/Old.tsr')).toEqual(new Uint8Array([1, 2]));
    expect(await bridge.readOpenedFile('/tmp/a.tsr')).toEqual(new Uint8Array([9]));
    expect(await bridge.renameKnownFile('tsr-document://d/Old.tsr', 'New')).toBe('tsr-document://d/New.tsr');
    expect(host.calls.map((call) => call.command)).toEqual(['ios_read_document', 'read_opened_file', 'ios_document']);
    expect(host.calls[2]!.args).toEqual({ request: { action: 'rename', reference: 'tsr-document://d/Old.tsr', name: 'New' } });
  });

  it('runs writes of one document one after another, a failure not stopping the next', async () => {
    const order: string[] = [];
    const pending: Array<() => void> = [];
    const host = fakeHost({
      ios_write_document: (args: { reference: string; data: number[] }) =>
        new Promise((resolve, reject) => {
          order.push(`start ${args.data[0]}`);
          pending.push(() => (args.data[0] === 1 ? reject('iosDocuments.error.busy') : resolve(true)));
        }),
    });
    const bridge = await loadBridge(host, IPAD);
    const first = bridge.iosWriteDocument('tsr-document://d/A.tsr', new Uint8Array([1]));
    const second = bridge.iosWriteDocument('tsr-document://d/Renamed.tsr', new Uint8Array([2]));
    const other = bridge.iosWriteDocument('tsr-document://e/B.tsr', new Uint8Array([3]));
    await settle();
    expect(order).toEqual(['start 1', 'start 3']);
    pending.shift()!();
    await expect(first).rejects.toMatchObject({ code: 'iosDocuments.error.busy' });
    await settle();
    expect(order).toEqual(['start 1', 'start 3', 'start 2']);
    pending.shift()!();
    pending.shift()!();
    await expect(second).resolves.toBe(true);
    await expect(other).resolves.toBe(true);
    await settle();
    expect(bridge.pendingIosWriteRoots()).toEqual([]);
  });

  it('clears the failed fonts before adding the failures of a retried listing', async () => {
    const host = fakeHost({
      'plugin:tessaryn-ios|list_fonts': () => ({ fonts: [{ name: 'A' }], failures: [{ name: 'B', postScriptName: 'B-1' }] }),
    });
    const bridge = await loadBridge(host, IPAD);
    bridge.addFailedSystemFont({ name: 'Old', postScriptName: 'Old-1' });
    expect(await bridge.listIosFontsNative(true)).toEqual([{ name: 'A' }]);
    expect(bridge.failedSystemFonts()).toEqual([{ name: 'B', postScriptName: 'B-1' }]);
  });
});

describe('Android road', () => {
  it('fails with "android-unavailable" outside an Android host and sends nothing', async () => {
    const host = fakeHost();
    const bridge = await loadBridge(host, {});
    await expect(bridge.androidCall('listFonts')).rejects.toThrow('android-unavailable');
    expect(host.calls).toEqual([]);
  });

  it('sends every wrapper through "plugin:android|call" with base64 data', async () => {
    const answers: Record<string, unknown> = {
      readFile: { data: 'AQI=' },
      writeFile: {},
      listDocuments: { documents: [{ name: 'a' }] },
      exportFile: { path: '/exports/a.dst' },
      chooseExportFolder: { folder: 'content://tree/1', label: 'Exports' },
      exportFiles: { count: 2 },
    };
    const host = fakeHost({
      'plugin:android|call': ({ method }: { method: string }) => answers[method],
    });
    const bridge = await loadBridge(host, ANDROID);
    expect(await bridge.readOpenedFile('/a')).toEqual(new Uint8Array([1, 2]));
    expect(await bridge.writeKnownFile('/a', 'ab', [{ ext: 'inf', data: new Uint8Array([255]) }])).toBe(true);
    expect(await bridge.listDocuments()).toEqual([{ name: 'a' }]);
    expect(await bridge.exportFilesNative([{ name: 'a.exp', data: 'x' }, { name: 'b.dst', data: '' }])).toBe(2);
    expect(bridge.lastAndroidExportFolder()).toBe('Exports');
    expect(await bridge.exportFileNative('a.dst', 'x')).toBe('/exports/a.dst');
    expect(bridge.lastAndroidExportFolder()).toBeNull();
    const sent = host.calls.map((call) => call.args);
    expect(sent[1]).toEqual({ method: 'writeFile', payload: { path: '/a', data: 'YWI=', sidecars: [{ ext: 'inf', data: '/w==' }] } });
    expect(sent[4]).toEqual({
      method: 'exportFiles',
      payload: {
        folder: 'content://tree/1',
        files: [
          { name: 'a.exp', data: 'eA==', sidecars: [] },
          { name: 'b.dst', data: '', sidecars: [] },
        ],
      },
    });
    expect(sent[5]).toEqual({ method: 'exportFile', payload: { name: 'a.dst', data: 'eA==', sidecars: [] } });
  });

  it('delivers the event payload as the path list and asks nothing on subscribing', async () => {
    const host = fakeHost({ 'plugin:android|call': () => null });
    const bridge = await loadBridge(host, ANDROID);
    const handler = vi.fn();
    await bridge.onOpenedFiles(handler);
    host.emit('open-files', ['content://a']);
    host.emit('open-files', []);
    await settle(20);
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler).toHaveBeenCalledWith(['content://a']);
    expect(host.calls).toEqual([]);
  });
});

describe('base64 in slices', () => {
  const bytesOf = (length: number) => Uint8Array.from({ length }, (_, i) => (i * 7 + 3) & 0xff);
  it.each([0, 1, 2, 3, 16_383, 16_384, 16_385, 50_000])('%i bytes encode as one piece and decode back', async (length) => {
    const bridge = await loadBridge(undefined, {});
    const bytes = bytesOf(length);
    const text = bridge.base64Bytes(bytes);
    expect(text).toBe(Buffer.from(bytes).toString('base64'));
    expect(bridge.decodeBytes(text)).toEqual(bytes);
  });
});
