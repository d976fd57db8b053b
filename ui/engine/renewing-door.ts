// A door to core that outlives its instance. Once an instance has stopped
// (it trapped, or an allocation failed, after which its heap stays at the
// size it grew to: a WebAssembly memory never shrinks) the door starts a new
// instance of the same module and sends later calls there, as the stitch
// worker's client replaces a crashed worker. The call that stopped the
// instance fails with its own error, and so does every call before the new
// instance stands; none is sent to the stopped one again.
//
//   const door = renewingDoor(await loadCoreDoor(module), () => loadCoreDoor(module));
//   const core = coreOf(door);   // a new instance gets a new record wire

import type { CoreDoor } from './core';

export interface RenewingDoor extends CoreDoor {
  /** Settles once a replacement that is under way stands (at once when none is). */
  renewed(): Promise<void>;
}

export function renewingDoor(first: CoreDoor, start: () => Promise<CoreDoor>): RenewingDoor {
  let current = first;
  let instance = 0;
  let renewal: Promise<void> | undefined;

  function renewIfStopped(): void {
    if (renewal || !current.stopped?.()) return;
    renewal = start()
      .then((next) => {
        current = next;
        instance += 1;
      })
      // A failed start leaves the stopped instance in place; the next call tries again.
      .catch(() => {})
      .finally(() => {
        renewal = undefined;
      });
  }

  return {
    version: first.version,
    call(name, request, buffers) {
      renewIfStopped();
      try {
        return current.call(name, request, buffers);
      } finally {
        renewIfStopped();
      }
    },
    stopped: () => false,
    instance: () => instance,
    memoryBytes: () => current.memoryBytes?.() ?? 0,
    renewed: () => renewal ?? Promise.resolve(),
  };
}
