// Platform tests of the interface. One interface serves the desktop host,
// an iOS host and an Android host; the bridge picks its road with these.
import { hasFrameworkInternals } from './framework';

interface DeviceInfo {
  userAgent: string;
  platform: string;
  touchPoints: number;
}

function device(): DeviceInfo | undefined {
  if (typeof navigator === 'undefined' || !navigator) return undefined;
  return {
    userAgent: String(navigator.userAgent ?? ''),
    platform: String(navigator.platform ?? ''),
    touchPoints: Number(navigator.maxTouchPoints ?? 0) || 0,
  };
}

/** The page runs inside the host's web view. */
export function isNativeHost(): boolean {
  return hasFrameworkInternals();
}

export function isAndroidDevice(): boolean {
  const info = device();
  return !!info && info.userAgent.toLowerCase().includes('android');
}

const IOS_NAMES = ['iPad', 'iPhone', 'iPod'];

export function isIosDevice(): boolean {
  const info = device();
  if (!info || isAndroidDevice()) return false;
  if (IOS_NAMES.some((name) => info.userAgent.includes(name) || info.platform.includes(name))) return true;
  // iPadOS reports itself as a Mac; only its touch points tell it apart.
  return (info.userAgent.includes('Macintosh') || info.platform === 'MacIntel') && info.touchPoints > 1;
}

export function isMobileDevice(): boolean {
  return isIosDevice() || isAndroidDevice();
}

const MAC_PLATFORMS = ['Macintosh', 'MacIntel', 'MacPPC', 'Mac68K'];

export function isMacDevice(): boolean {
  const info = device();
  if (!info) return false;
  const mac = MAC_PLATFORMS.some((name) => info.platform.includes(name)) || info.userAgent.includes('Mac OS X');
  return mac && !isIosDevice();
}

export function isTouchPrimary(): boolean {
  const info = device();
  if (!info || typeof window === 'undefined' || info.touchPoints <= 0) return false;
  return typeof window.matchMedia === 'function' && window.matchMedia('(any-pointer: coarse)').matches;
}

/** The browser's platform text, for the tests that look at it directly. */
export function platformText(): string {
  return device()?.platform ?? '';
}
