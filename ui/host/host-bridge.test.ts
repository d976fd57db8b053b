import { afterEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, fakeHost, settle, stubPage } from './testing';

type Bridge = typeof import('./host-bridge');

async function loadBridge(options: { host?: ReturnType<typeof fakeHost>; storage?: MemoryStorage; navigator?: Partial<Navigator> } = {}) {
  stubPage({ storage: options.storage, navigator: options.navigator, internals: options.host?.internals });
  vi.resetModules();
  const bridge: Bridge = await import('./host-bridge');
  return bridge;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('outside the host', () => {
  it('answers the neutral values of the guarded wrappers without sending anything', async () => {
    const bridge = await loadBridge();
    expect(bridge.isNativeHost()).toBe(false);
    const stop = await bridge.onOpenedFiles(() => {});
    stop();
    expect(await bridge.listDocuments()).toEqual([]);
    expect(await bridge.readDocumentPreview('/a.tsr')).toBeNull();
    expect(await bridge.renameKnownFile('/a.tsr', 'b')).toBeNull();
    expect(await bridge.copyIntoDocuments('/a.tsr')).toBeNull();
    expect(await bridge.deleteKnownFile('/a.tsr')).toBe(false);
    expect(await bridge.writeKnownFile('/a.tsr', 'x')).toBe(false);
  });
});

describe('desktop road', () => {
  it('turns every failure of a guarded wrapper into its neutral answer', async () => {
    const host = fakeHost({
      list_documents: () => {
        throw 'documents.io';
      },
      document_preview: () => {
        throw new Error('documents.access');
      },
      rename_known_file: () => {
        throw 'invalid file name';
      },
      delete_known_file: () => {
        throw 'path was not chosen in this session';
      },
    });
    const bridge = await loadBridge({ host });
    expect(await bridge.listDocuments()).toEqual([]);
    expect(await bridge.readDocumentPreview('/a.tsr')).toBeNull();
    expect(await bridge.renameKnownFile('/a.tsr', 'b')).toBeNull();
    expect(await bridge.deleteKnownFile('/a.tsr')).toBe(false);
    // This host has neither command; the dispatcher refuses both names.
    expect(await bridge.writeKnownFile('/a.tsr', 'x')).toBe(false);
    expect(await bridge.copyIntoDocuments('/a.tsr')).toBeNull();
    expect(host.commands()).toEqual([
      'list_documents',
      'document_preview',
      'rename_known_file',
      'delete_known_file',
      'write_known_file',
      'copy_into_documents',
    ]);
  });

  it('passes the failure text of the other wrappers through unchanged', async () => {
    const fail = (text: string) => () => {
      throw text;
    };
    const host = fakeHost({
      read_opened_file: fail('not an openable file type'),
      pick_document: fail('documents.io'),
      export_file: fail('not available in this build'),
      export_files: fail('not available in this build'),
      print_file: fail('not available in this build'),
      list_system_fonts: fail('font-storage-read'),
      read_system_font: fail('font-storage-read'),
    });
    const bridge = await loadBridge({ host });
    await expect(bridge.readOpenedFile('/x.png')).rejects.toBe('not an openable file type');
    await expect(bridge.pickNativeDocument()).rejects.toBe('documents.io');
    await expect(bridge.exportFileNative('a.dst', new Uint8Array())).rejects.toBe('not available in this build');
    await expect(bridge.exportFilesNative([])).rejects.toBe('not available in this build');
    await expect(bridge.printFileNative('a.pdf', new Uint8Array())).rejects.toBe('not available in this build');
    await expect(bridge.listSystemFontsNative()).rejects.toBe('font-storage-read');
    await expect(bridge.readSystemFontNative('/f.ttf')).rejects.toBe('font-storage-read');
  });

  it('sends file data as byte numbers, text as UTF-8, and sidecars as lists', async () => {
    const host = fakeHost({ export_file: () => '/out/a.exp', export_files: () => 2, print_file: () => 'ignored' });
    const bridge = await loadBridge({ host });
    expect(await bridge.exportFileNative('a.exp', 'abc', [{ ext: 'inf', data: new Uint8Array([1, 255]) }])).toBe('/out/a.exp');
    expect(await bridge.exportFilesNative([{ name: 'a', data: 'é' }])).toBe(2);
    expect(await bridge.printFileNative('a.pdf', new Uint8Array([7]))).toBeUndefined();
    expect(host.calls.map((call) => call.args)).toEqual([
      { defaultName: 'a.exp', data: [97, 98, 99], sidecars: [{ ext: 'inf', data: [1, 255] }] },
      { files: [{ name: 'a', data: [0xc3, 0xa9], sidecars: [] }] },
      { name: 'a.pdf', data: [7] },
    ]);
  });

  it('answers the thread list beside a design as bytes, and null when there is none or the host refuses', async () => {
    const answers: Array<() => unknown> = [
      () => new Uint8Array([0, 0, 0, 1]),
      () => null,
      () => {
        throw 'path was not chosen in this session';
      },
    ];
    const host = fakeHost({ read_sibling_inf: () => answers.shift()!() });
    const bridge = await loadBridge({ host });
    expect(await bridge.readSiblingInfNative('/a.dst')).toEqual(new Uint8Array([0, 0, 0, 1]));
    expect(await bridge.readSiblingInfNative('/b.exp')).toBeNull();
    expect(await bridge.readSiblingInfNative('/c.dst')).toBeNull();
    expect(host.calls.map((call) => call.args)).toEqual([{ path: '/a.dst' }, { path: '/b.exp' }, { path: '/c.dst' }]);
  });

  it('hands raw replies of read_opened_file over as byte arrays', async () => {
    const host = fakeHost({ read_opened_file: () => new Uint8Array([1, 2, 3]) });
    const bridge = await loadBridge({ host });
    expect(await bridge.readOpenedFile('/a.tsr')).toEqual(new Uint8Array([1, 2, 3]));
    expect(host.calls[0]!.args).toEqual({ path: '/a.tsr' });
  });
});

describe('onOpenedFiles', () => {
  it('delivers the queue once at subscription and after each event, never re-entering the handler', async () => {
    const queue: string[][] = [['/a.tsr'], [], ['/b.tsr', '/c.dst']];
    const host = fakeHost({ opened_files: () => queue.shift() ?? [] });
    const bridge = await loadBridge({ host });
    const seen: string[][] = [];
    let release: () => void = () => {};
    let inside = 0;
    const handler = vi.fn(async (paths: string[]) => {
      expect(++inside).toBe(1);
      seen.push(paths);
      if (paths[0] === '/a.tsr') await new Promise<void>((resolve) => (release = resolve));
      inside--;
    });
    const subscribing = bridge.onOpenedFiles(handler);
    await settle();
    // Two events while the first delivery is still in the handler.
    host.emit('open-files', ['ignored']);
    host.emit('open-files');
    release();
    const stop = await subscribing;
    await settle(30);
    expect(seen).toEqual([['/a.tsr'], ['/b.tsr', '/c.dst']]);
    expect(host.commands()).toEqual(['opened_files', 'opened_files', 'opened_files']);
    stop();
    expect(host.listenerCount('open-files')).toBe(0);
  });

  it('fails and ends the subscription when the first delivery fails', async () => {
    const host = fakeHost({ opened_files: () => ['/a.tsr'] });
    const bridge = await loadBridge({ host });
    await expect(
      bridge.onOpenedFiles(() => {
        throw new Error('cannot open');
      }),
    ).rejects.toThrow('cannot open');
    expect(host.listenerCount('open-files')).toBe(0);
  });

  it('drops a failed later delivery and goes on with the next event', async () => {
    let answers: unknown[] = [[], 'fail', ['/z.tsr']];
    const host = fakeHost({
      opened_files: () => {
        const next = answers.shift();
        if (next === 'fail') throw 'documents.io';
        return next;
      },
    });
    const bridge = await loadBridge({ host });
    const handler = vi.fn();
    await bridge.onOpenedFiles(handler);
    host.emit('open-files');
    host.emit('open-files');
    await settle(30);
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler).toHaveBeenCalledWith(['/z.tsr']);
    answers = [];
  });
});

describe('document references', () => {
  it.each<[unknown, boolean, unknown]>([
    ['tsr-document://A1-b/Motif.tsr', true, 'tsr-document://A1-b'],
    ['android-document://x/Motif name.tsr', true, 'android-document://x'],
    ['tsr-document://A_1/Motif.tsr', false, 'tsr-document://A_1/Motif.tsr'],
    ['tsr-document://A1/sub/Motif.tsr', false, 'tsr-document://A1/sub/Motif.tsr'],
    ['tsr-document://A1/a\\b', false, 'tsr-document://A1/a\\b'],
    ['tsr-document://A1/a\tb', false, 'tsr-document://A1/a\tb'],
    ['tsr-document://A1/', false, 'tsr-document://A1/'],
    ['C:\\Users\\me\\Motif.tsr', false, 'C:\\Users\\me\\Motif.tsr'],
    [42, false, 42],
  ])('%j is a reference: %s, root %j', async (value, isReference, root) => {
    const bridge = await loadBridge();
    expect(bridge.isDocumentReference(value)).toBe(isReference);
    expect(bridge.documentReferenceRoot(value)).toBe(root);
  });

  it('remembers only non-empty display paths', async () => {
    const bridge = await loadBridge();
    expect(bridge.lastDisplayPath()).toBeNull();
    bridge.rememberDisplayPath('Files/a.tsr');
    bridge.rememberDisplayPath('');
    bridge.rememberDisplayPath(7);
    expect(bridge.lastDisplayPath()).toBe('Files/a.tsr');
  });
});

describe('platform tests', () => {
  const IPAD_AS_MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15';
  it.each<[string, Partial<Navigator>, { ios: boolean; android: boolean; mobile: boolean; mac: boolean }]>([
    ['Windows', { userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', platform: 'Win32' }, { ios: false, android: false, mobile: false, mac: false }],
    ['Android', { userAgent: 'Mozilla/5.0 (Linux; ANDROID 14)', platform: 'Linux armv8l', maxTouchPoints: 5 }, { ios: false, android: true, mobile: true, mac: false }],
    ['iPhone', { userAgent: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)', platform: 'iPhone' }, { ios: true, android: false, mobile: true, mac: false }],
    ['iPad reporting a Mac', { userAgent: IPAD_AS_MAC, platform: 'MacIntel', maxTouchPoints: 5 }, { ios: true, android: false, mobile: true, mac: false }],
    ['a Mac', { userAgent: IPAD_AS_MAC, platform: 'MacIntel', maxTouchPoints: 0 }, { ios: false, android: false, mobile: false, mac: true }],
    ['Android naming an iPad', { userAgent: 'Android iPad', platform: '' }, { ios: false, android: true, mobile: true, mac: false }],
  ])('%s', async (_, nav, expected) => {
    const bridge = await loadBridge({ navigator: nav });
    expect({
      ios: bridge.isIosDevice(),
      android: bridge.isAndroidDevice(),
      mobile: bridge.isMobileDevice(),
      mac: bridge.isMacDevice(),
    }).toEqual(expected);
  });

  it('answers false without a navigator', async () => {
    const bridge = await loadBridge();
    vi.stubGlobal('navigator', undefined);
    expect([bridge.isIosDevice(), bridge.isAndroidDevice(), bridge.isMacDevice(), bridge.isTouchPrimary()]).toEqual([false, false, false, false]);
  });
});

describe('failed system fonts', () => {
  const entry = (i: number, name = `Font ${i}`) => ({ name, postScriptName: `Font-${i}` });
  const KEY = 'tessaryn.failed-system-fonts.v1';

  it.each<[string, string | undefined, number]>([
    ['nothing stored', undefined, 0],
    ['not JSON', '{', 0],
    ['not an array', '{"a":1}', 0],
    ['600 valid entries keep the first 512', JSON.stringify(Array.from({ length: 600 }, (_, i) => entry(i))), 512],
    ['invalid entries are dropped', JSON.stringify([entry(1), { name: '', postScriptName: 'x' }, { name: 'a' }, 3, entry(2)]), 2],
    ['an over-long text is not read', JSON.stringify([entry(1)]).padEnd(1_048_577, ' '), 0],
  ])('loads %s', async (_, stored, count) => {
    const bridge = await loadBridge({ storage: new MemoryStorage(stored === undefined ? {} : { [KEY]: stored }) });
    expect(bridge.failedSystemFonts()).toHaveLength(count);
  });

  it('collapses entries of one postScriptName at the first place with the last values', async () => {
    const stored = JSON.stringify([entry(1, 'first'), entry(2), entry(1, 'last')]);
    const bridge = await loadBridge({ storage: new MemoryStorage({ [KEY]: stored }) });
    expect(bridge.failedSystemFonts()).toEqual([entry(1, 'last'), entry(2)]);
  });

  it('adds, saves and notifies; refuses duplicates, invalid entries and a full list', async () => {
    const storage = new MemoryStorage({ [KEY]: JSON.stringify(Array.from({ length: 511 }, (_, i) => entry(i))) });
    const bridge = await loadBridge({ storage });
    const listener = vi.fn();
    bridge.subscribeFailedSystemFonts(listener);
    const before = bridge.failedSystemFonts();
    bridge.addFailedSystemFont(entry(3));
    bridge.addFailedSystemFont({ name: '', postScriptName: 'x' });
    expect(bridge.failedSystemFonts()).toBe(before);
    bridge.addFailedSystemFont(entry(900));
    expect(bridge.failedSystemFonts()).not.toBe(before);
    expect(bridge.isFailedSystemFont('Font-900')).toBe(true);
    expect(JSON.parse(storage.getItem(KEY)!)).toHaveLength(512);
    bridge.addFailedSystemFont(entry(901));
    expect(bridge.failedSystemFonts()).toHaveLength(512);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('clears a list with entries and leaves an empty one alone', async () => {
    const storage = new MemoryStorage({ [KEY]: JSON.stringify([entry(1)]) });
    const bridge = await loadBridge({ storage });
    const listener = vi.fn();
    const stop = bridge.subscribeFailedSystemFonts(listener);
    bridge.clearFailedSystemFonts();
    const writes = storage.writes;
    bridge.clearFailedSystemFonts();
    expect(storage.writes).toBe(writes);
    expect(listener).toHaveBeenCalledTimes(1);
    stop();
    bridge.addFailedSystemFont(entry(2));
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('keeps the list in the page when storage cannot be written', async () => {
    const storage = new MemoryStorage();
    const bridge = await loadBridge({ storage });
    storage.failing = true;
    bridge.addFailedSystemFont(entry(1));
    expect(bridge.isFailedSystemFont('Font-1')).toBe(true);
  });
});
