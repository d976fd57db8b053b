/**
 * The update check on the interface side. The host fetches the maker's
 * update manifest (`desktop_update_check`) and passes it on unchanged; here
 * it is checked, its release compared with the running version, and each new
 * version announced at most once per local day; the notice's display time
 * pauses while the notice cannot be seen.
 */
import { create } from 'zustand';
import { invoke } from './framework';
import { isMacDevice, isMobileDevice, isNativeHost, platformText } from './platform';

export const RUNNING_VERSION = '1.0.15';

/**
 * The secure web origin of the update server; the host's manifest address
 * is built from the same build setting.
 */
export const UPDATE_ORIGIN: string = import.meta.env.VITE_TSR_UPDATE_ORIGIN ?? 'https://updates.tessaryn.invalid';

const ANNOUNCED_KEY = 'tsr.desktop-update.announced';
const MAX_REMEMBERED_VERSIONS = 1024;

export interface UpdateRelease {
  version: string;
  url: string;
}

const VERSION_PART = /^(0|[1-9][0-9]{0,5})$/;

export function parseReleaseVersion(text: unknown): [number, number, number] | null {
  if (typeof text !== 'string') return null;
  const parts = text.split('.');
  if (parts.length !== 3 || !parts.every((part) => VERSION_PART.test(part))) return null;
  return parts.map(Number) as [number, number, number];
}

export function isNewerVersion(a: string, b: string): boolean {
  const left = parseReleaseVersion(a);
  const right = parseReleaseVersion(b);
  if (!left || !right) return false;
  for (let i = 0; i < 3; i++) if (left[i] !== right[i]) return left[i]! > right[i]!;
  return false;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null;
}

// This build's host names its platform "linux" and is installed from a
// Debian package; the other names serve the program's other builds.
const DOWNLOAD_SUFFIX: Readonly<Record<string, string>> = { windows: '_x64-setup.exe', linux: '_amd64.deb' };

function downloadName(platform: string, version: string): string {
  return `Tessaryn_${version}${DOWNLOAD_SUFFIX[platform] ?? '_universal.dmg'}`;
}

function platformOfDownload(url: string): string {
  if (url.endsWith('.exe')) return 'windows';
  if (url.endsWith('.deb')) return 'linux';
  return 'macos';
}

export function readUpdateManifest(manifest: unknown, platform: string, origin = UPDATE_ORIGIN): UpdateRelease | null {
  if (!isObject(manifest) || manifest.schema !== 1 || !isObject(manifest.platforms)) throw new Error('updates.invalid');
  if (!Object.hasOwn(manifest.platforms, platform)) return null;
  const entry = manifest.platforms[platform];
  if (!isObject(entry) || !parseReleaseVersion(entry.version) || typeof entry.path !== 'string') {
    throw new Error('updates.invalid');
  }
  const version = entry.version as string;
  if (entry.path !== `/downloads/${downloadName(platform, version)}`) throw new Error('updates.invalid');
  return { version, url: origin + entry.path };
}

/** The local calendar date without leading zeros: 5 January 2026 is "2026-1-5". */
export function localDayKey(date: Date): string {
  return `${date.getFullYear()}-${date.getMonth() + 1}-${date.getDate()}`;
}

interface AnnouncementRecord {
  day: string;
  versions: unknown[];
}

function readRecord(stored: string | null | undefined): AnnouncementRecord | null | undefined {
  if (stored == null) return null;
  try {
    const value: unknown = JSON.parse(stored);
    return isObject(value) && typeof value.day === 'string' && Array.isArray(value.versions)
      ? { day: value.day, versions: value.versions }
      : null;
  } catch {
    return undefined; // not JSON: perhaps the older "version@day" form
  }
}

export function shouldAnnounce(stored: string | null | undefined, version: string, now: Date): boolean {
  const today = localDayKey(now);
  const record = readRecord(stored);
  if (record && record.day === today) return !record.versions.includes(version);
  return stored !== `${version}@${today}`;
}

export function recordAnnouncement(stored: string | null | undefined, version: string, now: Date): string {
  const today = localDayKey(now);
  const record = readRecord(stored);
  let earlier: string[] = [];
  if (record && record.day === today) {
    earlier = record.versions.filter((v): v is string => parseReleaseVersion(v) !== null).slice(-MAX_REMEMBERED_VERSIONS);
  } else if (record === undefined && stored!.endsWith(`@${today}`)) {
    earlier = [stored!.slice(0, stored!.indexOf('@'))];
  }
  return JSON.stringify({ day: today, versions: [...new Set([...earlier, version])] });
}

export function readAnnouncement(): string | null {
  try {
    return globalThis.localStorage?.getItem(ANNOUNCED_KEY) ?? null;
  } catch {
    return null;
  }
}

export function writeAnnouncement(text: string): void {
  try {
    globalThis.localStorage?.setItem(ANNOUNCED_KEY, text);
  } catch {
    // The notice may then show again at the next start today.
  }
}

export function canCheckForUpdates(): boolean {
  const platform = platformText();
  return isNativeHost() && !isMobileDevice() && (isMacDevice() || platform.includes('Win') || platform.includes('Linux'));
}

export type UpdateResult = 'idle' | 'available' | 'current' | 'failed';

export interface DesktopUpdateState {
  checking: boolean;
  release: UpdateRelease | null;
  result: UpdateResult;
  check(): Promise<void>;
}

let inProgress: Promise<void> | null = null;

async function runCheck(set: (partial: Partial<DesktopUpdateState>) => void): Promise<void> {
  set({ checking: true });
  try {
    const reply = await invoke<{ manifest?: unknown; platform?: unknown } | null>('desktop_update_check');
    if (!isObject(reply) || typeof reply.platform !== 'string') throw new Error('updates.invalid');
    const found = readUpdateManifest(reply.manifest, reply.platform);
    const release = found && isNewerVersion(found.version, RUNNING_VERSION) ? found : null;
    set({ release, result: release ? 'available' : 'current' });
  } catch {
    set({ result: 'failed' });
  } finally {
    set({ checking: false });
    inProgress = null;
  }
}

export const DesktopUpdateStore = create<DesktopUpdateState>()((set) => ({
  checking: false,
  release: null,
  result: 'idle',
  check() {
    if (!canCheckForUpdates()) return Promise.resolve();
    inProgress ??= runCheck(set);
    return inProgress;
  },
}));

let automaticCheckStarted = false;

/** At most one automatic check per page load, once the setting is on. */
export function maybeStartAutomaticCheck(enabled: boolean): void {
  if (!enabled || automaticCheckStarted || !canCheckForUpdates()) return;
  automaticCheckStarted = true;
  void DesktopUpdateStore.getState().check();
}

/** Opens the release's address in the system browser after checking it once more. */
export async function openRelease(release: UpdateRelease): Promise<void> {
  const platform = platformOfDownload(release.url);
  let path: string;
  try {
    path = new URL(release.url).pathname;
  } catch {
    throw new Error('updates.invalid');
  }
  const again = readUpdateManifest({ schema: 1, platforms: { [platform]: { version: release.version, path } } }, platform);
  if (!again || again.url !== release.url) throw new Error('updates.invalid');
  await invoke('plugin:opener|open_url', { url: release.url });
}

// The notice's display time runs only while it can be seen: not while the
// page is hidden or a dialog lies over the window.
export function isModalOpen(doc: Document = document): boolean {
  return doc.querySelector('.modal-backdrop, [aria-modal="true"]') !== null;
}

export function isObscured(): boolean {
  return document.visibilityState !== 'visible' || isModalOpen();
}

/**
 * Display time that runs only while nothing pauses it. `pause` and `resume`
 * may be called any number of times; `onExpired` fires once the unpaused time
 * adds up to the whole span.
 */
export class PausableCountdown {
  private remaining: number;
  private startedAt: number | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    span: number,
    private readonly onExpired: () => void,
    private readonly now: () => number = () => performance.now(),
  ) {
    this.remaining = span;
  }

  resume(): void {
    if (this.startedAt !== null) return;
    this.startedAt = this.now();
    this.timer = setTimeout(this.onExpired, this.remaining);
  }

  pause(): void {
    if (this.startedAt === null) return;
    clearTimeout(this.timer);
    this.remaining = Math.max(0, this.remaining - (this.now() - this.startedAt));
    this.startedAt = null;
  }

  stop(): void {
    clearTimeout(this.timer);
    this.startedAt = null;
  }
}
