// The caches of one engine copy, as the interface reaches them: the page's
// core and every worker's each have their own caches, counters and budget,
// so each answers for itself.

import { AnswerShapeError, type OperationTable } from './bridge';

/** One named cache of an engine copy ("geometry.flatten", "fill.outline", …). */
export interface CacheCounters {
  readonly name: string;
  /** Lookups that found their entry, since the counters were last reset. */
  readonly hits: number;
  readonly misses: number;
  /** Entries dropped by the cache's own limits or by the budget. */
  readonly evictions: number;
  readonly entries: number;
  /** Estimated bytes. */
  readonly weight: number;
}

export interface CacheSnapshot {
  /** Bytes the memos of this engine copy may weigh together. */
  readonly budget: number;
  /** What they weigh now (pinned tables, part of their plans, left out). */
  readonly weight: number;
  /** By name. */
  readonly caches: readonly CacheCounters[];
}

export interface CacheOperations {
  cacheCounters(): CacheSnapshot;
  /** Zeroes hits, misses and evictions; entries and weight stay what they are. */
  resetCacheCounters(): void;
  /** Drops every cached result (for tests, and when memory runs short). */
  clearCaches(): void;
  /**
   * A whole number of bytes from 0 to 2^53 - 1; trims at once, least
   * recently used entries first. Throws for anything else.
   */
  setCacheBudget(bytes: number): void;
}

const COUNTER_FIELDS = ['hits', 'misses', 'evictions', 'entries', 'weight'] as const;

function isCounters(value: unknown): value is CacheCounters {
  if (typeof value !== 'object' || value === null) return false;
  const record = value as Record<string, unknown>;
  return typeof record.name === 'string' && COUNTER_FIELDS.every((field) => typeof record[field] === 'number');
}

function toSnapshot(answer: unknown): CacheSnapshot {
  const { budget, weight, caches } = (answer ?? {}) as Partial<Record<keyof CacheSnapshot, unknown>>;
  if (typeof budget !== 'number' || typeof weight !== 'number' || !Array.isArray(caches) || !caches.every(isCounters)) {
    throw new AnswerShapeError('cacheCounters answered no {budget, weight, caches} snapshot');
  }
  return { budget, weight, caches };
}

const nothing = (): undefined => undefined;

export const CACHE_OPERATIONS: OperationTable<CacheOperations> = {
  cacheCounters: { answer: toSnapshot },
  resetCacheCounters: { answer: nothing },
  clearCaches: { answer: nothing },
  setCacheBudget: { answer: nothing },
};
