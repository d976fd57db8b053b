// Stitch counts per object for the object list: per tab the keys its list
// shows, per key the count. A key names the object's path, parameters and
// pattern pose by identity, its colour and the settings, so an edit that
// replaces any of them asks for a new count; counts no tab uses are pruned.

import type { SettingsSnapshot } from '../../model/plan';
import type { DesignObject } from '../../model/project';
import { identityNumber } from '../identity';
import { settingsKeyOf } from '../stitch-jobs';

export function stitchCountKey(object: DesignObject, snap: SettingsSnapshot): string {
  const pose = object.patternPose ? String(identityNumber(object.patternPose)) : '-';
  return [identityNumber(object.path), identityNumber(object.params), pose, object.colorId, settingsKeyOf(snap)].join('|');
}

export class StitchCountRegistry {
  private readonly keysByTab = new Map<string, Set<string>>();
  private readonly counts = new Map<string, number>();
  private readonly listeners = new Set<() => void>();
  private version = 0;

  setStitchCounts(tab: string, keys: readonly string[], counts: readonly number[]): void {
    let changed = false;
    const used = this.keysOf(tab);
    keys.forEach((key, i) => {
      used.add(key);
      if (this.counts.get(key) === counts[i]) return;
      this.counts.set(key, counts[i]!);
      changed = true;
    });
    if (changed) this.bump();
  }

  useStitchCountKeys(tab: string, keys: readonly string[]): void {
    this.keysByTab.set(tab, new Set(keys));
    this.pruneStitchCounts([...this.keysByTab.keys()]);
  }

  pruneStitchCounts(tabs: readonly string[]): void {
    const kept = new Set(tabs);
    let removed = false;
    for (const tab of [...this.keysByTab.keys()]) {
      if (!kept.has(tab)) removed = this.keysByTab.delete(tab) || removed;
    }
    const used = new Set<string>();
    for (const keys of this.keysByTab.values()) for (const key of keys) used.add(key);
    for (const key of [...this.counts.keys()]) {
      if (!used.has(key)) removed = this.counts.delete(key) || removed;
    }
    if (removed) this.bump();
  }

  stitchCount(key: string): number | undefined {
    return this.counts.get(key);
  }

  subscribeStitchCounts(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  stitchCountVersion(): number {
    return this.version;
  }

  private keysOf(tab: string): Set<string> {
    let keys = this.keysByTab.get(tab);
    if (!keys) this.keysByTab.set(tab, (keys = new Set()));
    return keys;
  }

  private bump(): void {
    this.version += 1;
    for (const listener of this.listeners) listener();
  }
}
