import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeHost, stubPage } from './testing';

type Updates = typeof import('./desktop-updates');
const WINDOWS = { userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', platform: 'Win32' };

async function load(host?: ReturnType<typeof fakeHost>, navigator: Partial<Navigator> = WINDOWS) {
  stubPage({ navigator, internals: host?.internals });
  vi.resetModules();
  const updates: Updates = await import('./desktop-updates');
  return updates;
}

const manifest = (version: unknown, path?: unknown, extra: object = {}) => ({
  schema: 1,
  platforms: { windows: { version, path: path ?? `/downloads/Tessaryn_${String(version)}_x64-setup.exe` } },
  ...extra,
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('versions', () => {
  it.each<[string, [number, number, number] | null]>([
    ['1.0.16', [1, 0, 16]],
    ['0.0.0', [0, 0, 0]],
    ['999999.0.1', [999999, 0, 1]],
    ['01.0.16', null],
    ['1.0', null],
    ['1.0.16.1', null],
    ['1.0.16-beta', null],
    ['1000000.0.0', null],
    ['+1.0.0', null],
    [' 1.0.0', null],
  ])('parseReleaseVersion(%j)', async (text, expected) => {
    const updates = await load();
    expect(updates.parseReleaseVersion(text)).toEqual(expected);
  });

  it.each<[string, string, boolean]>([
    ['1.0.16', '1.0.15', true],
    ['1.1.0', '1.0.15', true],
    ['2.0.0', '1.9.99', true],
    ['1.0.15', '1.0.15', false],
    ['1.0.9', '1.0.15', false],
    ['1.0.x', '1.0.15', false],
  ])('isNewerVersion(%s, %s) is %s', async (a, b, expected) => {
    const updates = await load();
    expect(updates.isNewerVersion(a, b)).toBe(expected);
  });
});

describe('readUpdateManifest', () => {
  it.each<[string, unknown, string | null | 'invalid']>([
    ['a valid entry', manifest('1.0.16'), 'https://u.example/downloads/Tessaryn_1.0.16_x64-setup.exe'],
    ['no entry for windows', { schema: 1, platforms: { macos: {} } }, null],
    ['null', null, 'invalid'],
    ['schema as text', { ...manifest('1.0.16'), schema: '1' }, 'invalid'],
    ['platforms null', { schema: 1, platforms: null }, 'invalid'],
    ['entry null', { schema: 1, platforms: { windows: null } }, 'invalid'],
    ['a bad version', manifest('1.0.16-beta'), 'invalid'],
    ['a path that is not text', manifest('1.0.16', 5), 'invalid'],
    ['another prefix', manifest('1.0.16', '/downloads/Other_1.0.16_x64-setup.exe'), 'invalid'],
    ['another suffix', manifest('1.0.16', '/downloads/Tessaryn_1.0.16_universal.dmg'), 'invalid'],
    ['another version in the path', manifest('1.0.16', '/downloads/Tessaryn_1.0.17_x64-setup.exe'), 'invalid'],
  ])('%s', async (_, value, expected) => {
    const updates = await load();
    const read = () => updates.readUpdateManifest(value, 'windows', 'https://u.example');
    if (expected === 'invalid') expect(read).toThrow('updates.invalid');
    else expect(read()?.url ?? null).toBe(expected);
  });

  it('names this build\'s downloads by their Debian package', async () => {
    const updates = await load();
    const linux = { schema: 1, platforms: { linux: { version: '1.2.0', path: '/downloads/Tessaryn_1.2.0_amd64.deb' } } };
    expect(updates.readUpdateManifest(linux, 'linux', 'https://u.example')).toEqual({
      version: '1.2.0',
      url: 'https://u.example/downloads/Tessaryn_1.2.0_amd64.deb',
    });
    const installer = { schema: 1, platforms: { linux: { version: '1.2.0', path: '/downloads/Tessaryn_1.2.0_x64-setup.exe' } } };
    expect(() => updates.readUpdateManifest(installer, 'linux')).toThrow('updates.invalid');
  });

  it('names mac downloads by the universal disk image', async () => {
    const updates = await load();
    const mac = { schema: 1, platforms: { macos: { version: '2.0.0', path: '/downloads/Tessaryn_2.0.0_universal.dmg' } } };
    expect(updates.readUpdateManifest(mac, 'macos', 'https://u.example')).toEqual({
      version: '2.0.0',
      url: 'https://u.example/downloads/Tessaryn_2.0.0_universal.dmg',
    });
  });
});

describe('announcement record', () => {
  const day = new Date(2026, 0, 5, 15, 0);
  const nextDay = new Date(2026, 0, 6, 9, 0);

  it('writes local day keys without leading zeros', async () => {
    const updates = await load();
    expect(updates.localDayKey(day)).toBe('2026-1-5');
    expect(updates.localDayKey(new Date(2026, 11, 31))).toBe('2026-12-31');
  });

  it.each<[string, string | null, string, Date, boolean]>([
    ['nothing stored', null, '1.0.16', day, true],
    ['announced today', '{"day":"2026-1-5","versions":["1.0.16"]}', '1.0.16', day, false],
    ['a newer version the same day', '{"day":"2026-1-5","versions":["1.0.16"]}', '1.0.17', day, true],
    ['announced yesterday', '{"day":"2026-1-5","versions":["1.0.16"]}', '1.0.16', nextDay, true],
    ['the older form for today', '1.0.16@2026-1-5', '1.0.16', day, false],
    ['the older form for another day', '1.0.16@2026-1-4', '1.0.16', day, true],
    ['not JSON', 'garbage', '1.0.16', day, true],
  ])('shouldAnnounce with %s', async (_, stored, version, now, expected) => {
    const updates = await load();
    expect(updates.shouldAnnounce(stored, version, now)).toBe(expected);
  });

  it.each<[string, string | null, string, object]>([
    ['nothing stored', null, '1.0.16', { day: '2026-1-5', versions: ['1.0.16'] }],
    ['today', '{"day":"2026-1-5","versions":["1.0.16","bad",3]}', '1.0.17', { day: '2026-1-5', versions: ['1.0.16', '1.0.17'] }],
    ['a duplicate', '{"day":"2026-1-5","versions":["1.0.16"]}', '1.0.16', { day: '2026-1-5', versions: ['1.0.16'] }],
    ['another day', '{"day":"2026-1-4","versions":["1.0.16"]}', '1.0.17', { day: '2026-1-5', versions: ['1.0.17'] }],
    ['the older form', '1.0.16@2026-1-5', '1.0.17', { day: '2026-1-5', versions: ['1.0.16', '1.0.17'] }],
  ])('recordAnnouncement after %s', async (_, stored, version, expected) => {
    const updates = await load();
    expect(JSON.parse(updates.recordAnnouncement(stored, version, day))).toEqual(expected);
  });

  it('keeps the last 1,024 earlier versions', async () => {
    const updates = await load();
    const versions = Array.from({ length: 2000 }, (_, i) => `1.0.${i}`);
    const text = updates.recordAnnouncement(JSON.stringify({ day: '2026-1-5', versions }), '9.9.9', day);
    const record = JSON.parse(text) as { versions: string[] };
    expect(record.versions).toHaveLength(1025);
    expect(record.versions[0]).toBe('1.0.976');
    expect(record.versions.at(-1)).toBe('9.9.9');
  });
});

describe('check', () => {
  const reply = (version: string) => ({ manifest: manifest(version, `/downloads/Tessaryn_${version}_x64-setup.exe`), platform: 'windows' });

  it.each<[string, Partial<Navigator>, boolean, boolean]>([
    ['Windows in the host', WINDOWS, true, true],
    ['a Mac in the host', { userAgent: 'Mac OS X', platform: 'MacIntel' }, true, true],
    ['Linux in the host', { userAgent: 'X11; Linux x86_64', platform: 'Linux x86_64' }, true, true],
    ['an Android phone in the host', { userAgent: 'Linux; Android 14; Mobile', platform: 'Linux armv8l' }, true, false],
    ['Windows outside the host', WINDOWS, false, false],
    ['an Android tablet', { userAgent: 'Android; Win', platform: 'Win32' }, true, false],
  ])('canCheckForUpdates on %s', async (_, nav, inHost, expected) => {
    const updates = await load(inHost ? fakeHost() : undefined, nav);
    expect(updates.canCheckForUpdates()).toBe(expected);
  });

  it('finds a newer release once for concurrent checks', async () => {
    const host = fakeHost({ desktop_update_check: () => reply('1.0.16') });
    const updates = await load(host);
    const store = updates.DesktopUpdateStore;
    const first = store.getState().check();
    const second = store.getState().check();
    expect(store.getState().checking).toBe(true);
    await Promise.all([first, second]);
    expect(host.commands()).toEqual(['desktop_update_check']);
    expect(store.getState()).toMatchObject({ checking: false, result: 'available', release: { version: '1.0.16' } });
  });

  it.each<[string, () => unknown, string]>([
    ['the same version', () => reply('1.0.15'), 'current'],
    ['an older version', () => reply('1.0.2'), 'current'],
    ['no entry for windows', () => ({ manifest: { schema: 1, platforms: {} }, platform: 'windows' }), 'current'],
    ['the host failing', () => {
      throw 'updates.failed';
    }, 'failed'],
    ['an invalid manifest', () => ({ manifest: manifest('01.0.16'), platform: 'windows' }), 'failed'],
    ['no reply', () => null, 'failed'],
  ])('gives "%s" after a found release; a failure keeps the release', async (_, second, result) => {
    const answers = [() => reply('1.0.16'), second];
    const host = fakeHost({ desktop_update_check: () => answers.shift()!() });
    const updates = await load(host);
    const store = updates.DesktopUpdateStore;
    await store.getState().check();
    await store.getState().check();
    expect(store.getState().result).toBe(result);
    expect(store.getState().release?.version ?? null).toBe(result === 'failed' ? '1.0.16' : null);
  });

  it('does nothing where updates cannot be checked', async () => {
    const updates = await load(undefined);
    await updates.DesktopUpdateStore.getState().check();
    expect(updates.DesktopUpdateStore.getState().result).toBe('idle');
  });

  it('starts at most one automatic check per page, and only with the setting on', async () => {
    const host = fakeHost({ desktop_update_check: () => reply('1.0.16') });
    const updates = await load(host);
    updates.maybeStartAutomaticCheck(false);
    expect(host.calls).toHaveLength(0);
    updates.maybeStartAutomaticCheck(true);
    await vi.waitFor(() => expect(updates.DesktopUpdateStore.getState().checking).toBe(false));
    updates.maybeStartAutomaticCheck(true);
    expect(host.commands()).toEqual(['desktop_update_check']);
  });
});

describe('openRelease', () => {
  it('opens a checked release through the opener and refuses an altered one', async () => {
    const host = fakeHost({ 'plugin:opener|open_url': () => null });
    const updates = await load(host);
    const url = `${updates.UPDATE_ORIGIN}/downloads/Tessaryn_1.0.16_x64-setup.exe`;
    const deb = `${updates.UPDATE_ORIGIN}/downloads/Tessaryn_1.0.16_amd64.deb`;
    await updates.openRelease({ version: '1.0.16', url });
    await updates.openRelease({ version: '1.0.16', url: deb });
    expect(host.calls).toEqual([
      { command: 'plugin:opener|open_url', args: { url } },
      { command: 'plugin:opener|open_url', args: { url: deb } },
    ]);
    for (const bad of [
      { version: '1.0.17', url },
      { version: '1.0.16', url: `https://elsewhere.example/downloads/Tessaryn_1.0.16_x64-setup.exe` },
      { version: '1.0.16', url: 'not a url' },
    ]) {
      await expect(updates.openRelease(bad)).rejects.toThrow('updates.invalid');
    }
    expect(host.calls).toHaveLength(2);
  });
});

describe('PausableCountdown', () => {
  it('expires after the whole span of unpaused time', async () => {
    vi.useFakeTimers();
    stubPage();
    const { PausableCountdown } = await import('./desktop-updates');
    let now = 0;
    const expired = vi.fn();
    const countdown = new PausableCountdown(12_000, expired, () => now);
    countdown.resume();
    now = 5000;
    vi.advanceTimersByTime(5000);
    countdown.pause();
    now = 60_000;
    vi.advanceTimersByTime(55_000);
    expect(expired).not.toHaveBeenCalled();
    countdown.resume();
    countdown.resume();
    now = 66_999;
    vi.advanceTimersByTime(6999);
    expect(expired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expired).toHaveBeenCalledTimes(1);
  });
});
