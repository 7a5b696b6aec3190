// The cache of the one Settings record: read from the core once, replaced by each save, cleared
// when a save's answer is not known.
import { callCommand } from "./commands";
import type { Settings } from "./records/settings";

let cached: Settings | null = null;
let pending: Promise<Settings> | null = null;
// Bumped by every store or clear: a read that started before it must not refill the cache with
// settings older than a save that happened meanwhile.
let generation = 0;

/** The cached settings, reading them from the core once when none are cached. */
export function loadSettings(): Promise<Settings> {
  if (cached) return Promise.resolve(cached);
  if (pending) return pending;
  const startedAt = generation;
  const read = callCommand("get_settings").then(
    (settings) => {
      if (pending === read) pending = null;
      if (startedAt === generation) cached = settings;
      return settings;
    },
    (error: unknown) => {
      if (pending === read) pending = null;
      throw error;
    },
  );
  pending = read;
  return read;
}

export function setCachedSettings(settings: Settings): void {
  generation += 1;
  cached = settings;
}

export function clearSettingsCache(): void {
  generation += 1;
  cached = null;
  pending = null;
}

/** The cached settings or null, at once; never sends a request. */
export function peekSettings(): Settings | null {
  return cached;
}
