// Test doubles for the page globals that modules read at load, and for the host.
import { vi } from 'vitest';

/** A web storage in memory; `failing` makes every access throw, as a locked-down storage does. */
export class MemoryStorage implements Storage {
  private readonly items = new Map<string, string>();
  failing = false;
  writes = 0;

  constructor(initial: Record<string, string> = {}) {
    for (const [key, value] of Object.entries(initial)) this.items.set(key, value);
  }
  get length(): number {
    return this.items.size;
  }
  clear(): void {
    this.check();
    this.items.clear();
  }
  getItem(key: string): string | null {
    this.check();
    return this.items.get(key) ?? null;
  }
  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string): void {
    this.check();
    this.writes++;
    this.items.delete(key);
  }
  setItem(key: string, value: string): void {
    this.check();
    this.writes++;
    this.items.set(key, String(value));
  }
  private check(): void {
    if (this.failing) throw new Error('storage is not available');
  }
}

export interface PageGlobals {
  storage?: MemoryStorage;
  navigator?: Partial<Navigator>;
  internals?: unknown;
}

/** Stubs localStorage, navigator and a minimal document root; call vi.unstubAllGlobals afterwards. */
export function stubPage({ storage = new MemoryStorage(), navigator = {}, internals }: PageGlobals = {}): {
  storage: MemoryStorage;
  root: { lang: string; dataset: Record<string, string>; style: Record<string, string> };
} {
  const root = { lang: 'en', dataset: {} as Record<string, string>, style: {} as Record<string, string> };
  vi.stubGlobal('localStorage', storage);
  vi.stubGlobal('navigator', { languages: [], language: '', userAgent: '', platform: '', maxTouchPoints: 0, ...navigator });
  vi.stubGlobal('document', { documentElement: root });
  vi.stubGlobal('window', globalThis);
  if (internals !== undefined) vi.stubGlobal('__TSR_INTERNALS__', internals);
  return { storage, root };
}

export interface FakeCall {
  command: string;
  args: unknown;
}

/**
 * The framework's internals with scripted commands: a handler answers (or
 * throws, which the page sees as the host's failure); unknown commands fail
 * as the dispatcher refuses them.
 */
export function fakeHost(handlers: Record<string, (args: any) => unknown> = {}) {
  const calls: FakeCall[] = [];
  const listeners = new Map<string, Set<(event: { event: string; payload: unknown }) => void>>();
  const internals = {
    async invoke(command: string, args: unknown) {
      calls.push({ command, args });
      const handler = handlers[command];
      if (!handler) throw `command ${command} not found`;
      return handler(args);
    },
    listen(event: string, handler: (event: { event: string; payload: unknown }) => void) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(handler);
      return Promise.resolve(() => listeners.get(event)!.delete(handler));
    },
  };
  return {
    internals,
    calls,
    commands: () => calls.map((call) => call.command),
    emit(event: string, payload: unknown = null) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler({ event, payload });
    },
    listenerCount: (event: string) => listeners.get(event)?.size ?? 0,
  };
}

/** Lets queued promise continuations run. */
export async function settle(rounds = 10): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}
