/**
 * The page side of the host framework. The host's web view places
 * `window.__TSR_INTERNALS__` on the page before any page script runs; this is
 * the only module that touches it. Everything else calls `invoke` and
 * `listen` here, or the window operations below.
 *
 *   const paths = await invoke<string[]>('opened_files');
 *   const stop = await listen('open-files', (event) => console.log(event.payload));
 */

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

interface FrameworkInternals {
  invoke(command: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent) => void): Promise<() => void>;
}

function internals(): FrameworkInternals | undefined {
  if (typeof window === 'undefined') return undefined;
  return (window as unknown as { __TSR_INTERNALS__?: FrameworkInternals }).__TSR_INTERNALS__;
}

/** True inside the host's web view, false in a plain browser. */
export function hasFrameworkInternals(): boolean {
  return internals() !== undefined;
}

/**
 * Sends one command; resolves with its JSON answer or, for file contents,
 * a byte array, and rejects with the host's failure text unchanged.
 */
export function invoke<T = unknown>(command: string, args?: unknown): Promise<T> {
  const framework = internals();
  if (!framework) return Promise.reject(new Error('not running inside the host'));
  return framework.invoke(command, args ?? {}) as Promise<T>;
}

/** Subscribes to a host event; resolves to the function that ends the subscription. */
export function listen<T = unknown>(event: string, handler: (event: HostEvent<T>) => void): Promise<() => void> {
  const framework = internals();
  if (!framework) return Promise.reject(new Error('not running inside the host'));
  return framework.listen(event, handler as (event: HostEvent) => void);
}
