// The interface's one route to the core's named commands, and the cache of the one Settings record.
// The layer neither logs, notifies, retries nor times out: each caller decides what to show.
import { invoke } from "./transport";

/** The application settings row, as the core sends it. */
export interface Settings {
  theme: string;
  editorFont: string;
  editorFontSize: number;
  autosaveIntervalSeconds: number;
  defaultAiProvider: string;
  ollamaUrl: string;
  ollamaModel: string;
  startMaximized: boolean;
  uiFontSize: number;
  dailyWordGoal: number;
  typewriterMode: boolean;
  aiTimeoutSeconds: number;
  aiTemperatureOverride: number | null;
  aiTopP: number | null;
  onboardingCompleted: boolean;
  createdAt: string;
  updatedAt: string;
}

/**
 * Calls a core command by its snake_case name with its camelCase arguments. Resolves with the
 * command's JSON value (raw bytes as an ArrayBuffer); rejects with the core's plain error text.
 */
export function callCommand<T = unknown>(
  command: string,
  args: Record<string, unknown> = {},
  _options?: unknown,
): Promise<T> {
  return invoke<T>(command, args);
}
export const invokeCommand = callCommand;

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
  const read = callCommand<Settings>("get_settings").then(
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
export const getCachedSettings = loadSettings;

export function setCachedSettings(settings: Settings): void {
  generation += 1;
  cached = settings;
}

export function clearSettingsCache(): void {
  generation += 1;
  cached = null;
  pending = null;
}
export const clearCachedSettings = clearSettingsCache;

/** The cached settings or null, at once; never sends a request. */
export function peekSettings(): Settings | null {
  return cached;
}
export const peekCachedSettings = peekSettings;

/** A failure as text: an error's message, or the rejection's own text form. */
export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
