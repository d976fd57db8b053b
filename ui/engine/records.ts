// Records crossing into core by identity: the page core (core.ts) and each
// engine worker's client (engine-client.ts) keep one wire apiece.
//
// Every record (object or array) that has crossed gets a number, kept in a
// WeakMap against the record itself; core keeps the record under the same
// number. A later call sends only {"\u0000r": n}. A record crossing for the
// first time goes as {"\u0000n": n, "\u0000v": …}. Answers use the same two
// forms: a number core already knows is the very record that was sent, so
// the rebuilt answer shares every unchanged record with the argument.
// Numbers of collected records are handed back to core with the next call.
//
// Records are numbered down to NUMBERED_DEPTH below each argument (project,
// objects, object, path); deeper values cross inside their record. An
// ordinary key that begins with U+0000 is sent with one more U+0000 in front.
//
// Typed arrays cross beside the text as the call's attachments, each named
// by {"\u0000b": index} where it stands, in requests and answers alike. A
// value that holds one is never numbered (core numbers none either): it
// crosses whole, so no record kept between calls names another call's
// attachments.
//
// One wire mirrors one core instance's table: the page's core has its own,
// and so does every engine worker; a worker started again starts with an
// empty table and gets a new wire.

const REF = '\u0000r';
const NEW = '\u0000n';
const VALUE = '\u0000v';
const BUFFER = '\u0000b';
const NUMBERED_DEPTH = 3;
// Development builds and tests catch in-place edits of numbered records.
const FREEZE_RECORDS = import.meta.env?.DEV ?? false;

export class RecordWireError extends Error {
  override readonly name = 'RecordWireError';
}

/** One request in wire form. */
export interface EncodedCall {
  readonly text: string;
  /** The typed arrays the text names, by index. */
  readonly buffers: readonly ArrayBufferView[];
  /** Records sent for the first time, by the numbers they are sent under. */
  readonly fresh: ReadonlyMap<number, object>;
  /** Every record the request names (fresh ones included), by number. */
  readonly named: ReadonlyMap<number, object>;
}

interface Sent {
  readonly fresh: Map<object, number>;
  readonly named: Map<number, object>;
  readonly buffers: ArrayBufferView[];
}

export class RecordWire {
  private readonly numbers = new WeakMap<object, number>();
  private readonly released: number[] = [];
  private readonly registry = new FinalizationRegistry<number>((n) => this.released.push(n));
  private nextNumber = 1;

  /** The request text {"args": […], "release": […]} for core. */
  encodeCall(args: readonly unknown[]): EncodedCall {
    const sent: Sent = { fresh: new Map(), named: new Map(), buffers: [] };
    const parts = args.map((arg) => this.write(arg === undefined ? null : arg, 0, sent));
    const release = this.released.splice(0);
    const text = `{"args":[${parts.join(',')}]${release.length ? `,"release":[${release.join(',')}]` : ''}}`;
    const fresh = new Map<number, object>();
    for (const [record, n] of sent.fresh) fresh.set(n, record);
    return { text, buffers: sent.buffers, fresh, named: sent.named };
  }

  /**
   * The answer rebuilt from its wire form. `call` is the request it answers:
   * its records are what "same" answers point at; `buffers` are the
   * answer's attachments.
   */
  decodeAnswer(wire: unknown, call: EncodedCall, buffers: readonly ArrayBufferView[] = []): unknown {
    const made = new Map<number, object>();
    const value = this.read(wire, { known: call.named, made, buffers }, 0);
    for (const [n, record] of call.fresh) this.remember(record, n);
    for (const [n, record] of made) this.remember(record, n);
    return value;
  }

  /** The number core knows the record by, if any (for tests and benchmarks). */
  numberOf(record: object): number | undefined {
    return this.numbers.get(record);
  }

  private remember(record: object, n: number): void {
    const had = this.numbers.get(record);
    if (had !== undefined) {
      // Sent fresh by two calls in flight at once (a worker's): core keeps
      // it under both numbers, and only the first is ever named again.
      if (had !== n) this.released.push(n);
      return;
    }
    this.numbers.set(record, n);
    this.registry.register(record, n);
  }

  // A failed call remembers nothing it sent: its numbers are simply never
  // used again, and core kept none of them.
  private write(value: unknown, depth: number, sent: Sent): string {
    if (typeof value === 'number') return Object.is(value, -0) ? '-0.0' : JSON.stringify(value);
    if (value === null || typeof value !== 'object') return JSON.stringify(value) ?? 'null';
    if (ArrayBuffer.isView(value)) {
      sent.buffers.push(value);
      return `{"\\u0000b":${sent.buffers.length - 1}}`;
    }
    const known = this.numbers.get(value) ?? sent.fresh.get(value);
    if (known !== undefined) {
      sent.named.set(known, value);
      this.nameChildren(value, depth, sent);
      return `{"\\u0000r":${known}}`;
    }
    if (depth > NUMBERED_DEPTH) return this.writeContent(value, depth, sent);
    const n = this.nextNumber++;
    sent.fresh.set(value, n);
    sent.named.set(n, value);
    const attached = sent.buffers.length;
    const content = this.writeContent(value, depth, sent);
    if (sent.buffers.length > attached) {
      sent.fresh.delete(value);
      sent.named.delete(n);
      return content;
    }
    return `{"\\u0000n":${n},"\\u0000v":${content}}`;
  }

  // Core may answer a child of a record sent by reference as "same" (an
  // edit that keeps the palette of a known project), so those children
  // count as named by the call too.
  private nameChildren(value: object, depth: number, sent: Sent): void {
    if (depth >= NUMBERED_DEPTH) return;
    for (const item of Array.isArray(value) ? value : Object.values(value)) {
      if (item === null || typeof item !== 'object') continue;
      const n = this.numbers.get(item as object);
      if (n === undefined || sent.named.has(n)) continue;
      sent.named.set(n, item as object);
      this.nameChildren(item as object, depth + 1, sent);
    }
  }

  private writeContent(value: object, depth: number, sent: Sent): string {
    if (Array.isArray(value)) {
      return `[${value.map((item) => (item === undefined ? 'null' : this.write(item, depth + 1, sent))).join(',')}]`;
    }
    const members: string[] = [];
    for (const [key, item] of Object.entries(value)) {
      if (item === undefined || typeof item === 'function') continue;
      const wireKey = key.startsWith('\u0000') ? `\u0000${key}` : key;
      members.push(`${JSON.stringify(wireKey)}:${this.write(item, depth + 1, sent)}`);
    }
    return `{${members.join(',')}}`;
  }

  private read(wire: unknown, answer: Answer, depth: number): unknown {
    if (wire === null || typeof wire !== 'object') return wire;
    if (Array.isArray(wire)) return wire.map((item) => this.read(item, answer, depth + 1));
    const record = wire as Record<string, unknown>;
    if (BUFFER in record) {
      const buffer = answer.buffers[record[BUFFER] as number];
      if (!buffer) throw new RecordWireError(`core answered attachment ${String(record[BUFFER])}, which it did not send`);
      return buffer;
    }
    if (REF in record) {
      const n = record[REF] as number;
      const same = answer.known.get(n) ?? answer.made.get(n);
      if (!same) throw new RecordWireError(`core answered record ${n}, which this call did not send`);
      return same;
    }
    if (NEW in record) {
      const value = this.read(record[VALUE], answer, depth + 1);
      if (value !== null && typeof value === 'object') {
        // Core keeps its own copy under this number: a record changed in
        // place would no longer be the record core answers for.
        if (FREEZE_RECORDS) Object.freeze(value);
        answer.made.set(record[NEW] as number, value);
      }
      return value;
    }
    const out: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(record)) {
      out[key.startsWith('\u0000') ? key.slice(1) : key] = this.read(item, answer, depth + 1);
    }
    return out;
  }
}

/** What reading one answer needs: the call's records, those made so far, the attachments. */
interface Answer {
  readonly known: ReadonlyMap<number, object>;
  readonly made: Map<number, object>;
  readonly buffers: readonly ArrayBufferView[];
}
