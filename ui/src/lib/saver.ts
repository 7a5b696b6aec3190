// The one saver of every screen that saves what the writer types by itself (the Draft tab's text,
// the Idea tab's fields, a character's profile, a world item, the outline). Its rules:
// - each value is bound to the record (its key) it was typed for, so a save never writes one
//   record's fields into another;
// - saves run one after another in the order they were asked for, and the newest value of a record
//   always wins: an older value still waiting is skipped once a newer one is known;
// - a value stays "unsaved" until the core has it, so a screen built again while a save waits or
//   runs starts from what was last typed (`latest`), never from an older record;
// - a failed save keeps the value and is tried again by itself, soon after the failure and then
//   less often (at most every few seconds), until it is stored; an edit or flush meanwhile tries at
//   once.
// One saver lives per kind of record for the page's whole life, not per mounted screen, so leaving a
// tab, switching books, hiding the page and quitting (the frame's flush) all send what waits.
import { onFlush } from "../core/commands";

/** How long "Saved" stays shown. */
export const SAVED_SHOWN_MS = 2000;

/** The wait before the first retry of a failed save; each further failure doubles it, up to the last. */
export const RETRY_FIRST_MS = 1000;
export const RETRY_LONGEST_MS = 4000;

/** What an editor's status shows; "error" means a value is still not saved after a failure. */
export type SaveStatus = "idle" | "saving" | "saved" | "error";

export interface SaverEvents<V> {
  /** The saver's status changed. */
  status?: (status: SaveStatus) => void;
  /** A value reached the core and is still the newest known for its record. */
  saved?: (key: string, value: V, answer: unknown, byTimer: boolean) => void;
  /**
   * A save failed; `first` is the first failure after a success or a start, `retry` tells that the
   * saver tried again by itself (its failure was reported already).
   */
  failed?: (key: string, error: unknown, info: { byTimer: boolean; first: boolean; retry: boolean }) => void;
  /** A value was set by `update` (an answer that arrived later), for a screen showing that record. */
  changed?: (key: string, value: V) => void;
}

export interface SaverOptions<V> {
  /** The autosave delay after the last edit. */
  delayMs: number;
  /** Writes one record's value to the core; resolves with the core's answer, rejects on failure. */
  write: (key: string, value: V) => Promise<unknown>;
}

export class Saver<V> {
  /** The newest value of each record that the core does not have yet (waiting or on its way). */
  private readonly unsaved = new Map<string, V>();
  /** The last explicit write of each record, for callers that wait until their value is stored. */
  private readonly writes = new Map<string, Promise<boolean>>();
  private readonly listeners = new Set<SaverEvents<V>>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private savedTimer: ReturnType<typeof setTimeout> | null = null;
  /** The one pending retry after a failure, and the wait before the next one. */
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  private retryMs = RETRY_FIRST_MS;
  private disposed = false;
  private chain: Promise<unknown> = Promise.resolve();
  /** Tasks asked for and not yet ended. */
  private running = 0;
  private failing = false;
  private status: SaveStatus = "idle";

  constructor(private readonly options: SaverOptions<V>) {}

  /** Listens to the saver's events (a mounted screen); returns the way to stop. */
  listen(events: SaverEvents<V>): () => void {
    this.listeners.add(events);
    return () => this.listeners.delete(events);
  }

  /** The record's newest value not yet stored (typed and waiting, or on its way), if any. */
  latest(key: string): V | undefined {
    return this.unsaved.get(key);
  }

  hasUnsaved(): boolean {
    return this.unsaved.size > 0;
  }

  currentStatus(): SaveStatus {
    return this.status;
  }

  private setStatus(status: SaveStatus) {
    if (this.savedTimer) {
      clearTimeout(this.savedTimer);
      this.savedTimer = null;
    }
    this.status = status;
    for (const l of this.listeners) l.status?.(status);
    if (status === "saved") {
      this.savedTimer = setTimeout(() => {
        this.savedTimer = null;
        if (this.status === "saved") this.setStatus("idle");
      }, SAVED_SHOWN_MS);
    }
  }

  /** An edit: the record's value is unsaved and a save is due the delay after the last edit. */
  edit(key: string, value: V): void {
    this.unsaved.set(key, value);
    if (this.status !== "error") this.setStatus("saving");
    // The edit's own save tries every unsaved value again.
    this.cancelRetry();
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.saveAll(true);
    }, this.options.delayMs);
  }

  /** Saves every unsaved value now (or only one record's); true when all of them reached the core. */
  flush(key?: string): Promise<boolean> {
    if (key === undefined) {
      if (this.timer) clearTimeout(this.timer);
      this.timer = null;
      this.cancelRetry();
    }
    return this.saveAll(false, key);
  }

  /**
   * Writes a value the screen sets itself (an explicit Save, a restored snapshot, an outline
   * change): it replaces any waiting edit of that record and is saved at once. Resolves once the
   * record's newest value asked for by then has been stored (true) or failed (false).
   */
  write(key: string, value: V): Promise<boolean> {
    this.unsaved.set(key, value);
    const own = this.saveAll(false, key);
    this.writes.set(key, own);
    return own.then((ok) => {
      // A newer write of the record was asked for while this one waited: its end is this one's.
      const later = this.writes.get(key);
      if (later && later !== own) return later;
      this.writes.delete(key);
      return ok;
    });
  }

  /**
   * Changes only some fields of a record on its newest copy: the value still unsaved, else the
   * stored one read once the saves asked for before have ended. For answers that arrive later (an
   * AI result): the writer's edits typed meanwhile stay. Saved at once; answers as `write`.
   */
  async update(key: string, change: (newest: V) => V, readStored: () => Promise<V>): Promise<boolean> {
    let base = this.unsaved.get(key);
    if (base === undefined) {
      await this.settled();
      const stored = await readStored();
      // An edit typed while the stored copy was read is newer still.
      base = this.unsaved.get(key) ?? stored;
    }
    const next = change(base);
    for (const l of this.listeners) l.changed?.(key, next);
    return this.write(key, next);
  }

  /**
   * Runs other work of the screen after every save already asked for (a split's first part). With
   * nothing waiting it starts at once, so a save leaves in the same turn as the edit that asked.
   */
  queue<T>(task: () => Promise<T>): Promise<T> {
    const start = (): Promise<T> => {
      try {
        return task();
      } catch (error) {
        return Promise.reject(error);
      }
    };
    const run = this.running === 0 ? start() : this.chain.then(start, start);
    this.running += 1;
    this.chain = run.catch(() => undefined).finally(() => {
      this.running -= 1;
    });
    return run;
  }

  /** Resolves once every save asked for so far has ended: a read started then sees them. */
  async settled(): Promise<void> {
    let seen: Promise<unknown>;
    do {
      seen = this.chain;
      await seen;
    } while (seen !== this.chain);
  }

  /** After a switch of record: nothing to show unless a failure or a value not yet stored still waits. */
  resetStatus(): void {
    if (this.status === "error" && this.unsaved.size > 0) return;
    // A timer whose values a flush of their record has sent already (a split) has nothing to save
    // when it fires, so it would never end a "saving" shown for it.
    this.setStatus(this.timer && this.unsaved.size > 0 ? "saving" : "idle");
  }

  private cancelRetry() {
    if (this.retryTimer) clearTimeout(this.retryTimer);
    this.retryTimer = null;
  }

  /** After a failure: one retry of every unsaved value, unless an edit's save is due anyway. */
  private scheduleRetry() {
    if (this.disposed || this.timer || this.retryTimer || this.unsaved.size === 0) return;
    const wait = this.retryMs;
    this.retryMs = Math.min(wait * 2, RETRY_LONGEST_MS);
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      void this.saveAll(true, undefined, true);
    }, wait);
  }

  private saveAll(byTimer: boolean, only?: string, retry = false): Promise<boolean> {
    const entries = [...this.unsaved].filter(([key]) => only === undefined || key === only);
    if (entries.length === 0) return Promise.resolve(true);
    if (this.status !== "error") this.setStatus("saving");
    return this.queue(async () => {
      let allSaved = true;
      for (const [key, value] of entries) {
        // A newer value of the same record was asked for meanwhile; its own save follows.
        if (this.unsaved.get(key) !== value) continue;
        try {
          const answer = await this.options.write(key, value);
          if (this.unsaved.get(key) === value) {
            this.unsaved.delete(key);
            for (const l of this.listeners) l.saved?.(key, value, answer, byTimer);
          }
        } catch (error) {
          allSaved = false;
          const first = !this.failing;
          this.failing = true;
          for (const l of this.listeners) l.failed?.(key, error, { byTimer, first, retry });
        }
      }
      if (!allSaved) {
        this.setStatus("error");
      } else if (this.unsaved.size === 0) {
        this.failing = false;
        this.setStatus("saved");
      } else {
        // Newer edits wait for their timer, or another record's failed value still waits.
        this.setStatus(this.failing ? "error" : "saving");
      }
      if (this.failing && this.unsaved.size > 0) {
        this.scheduleRetry();
      } else {
        this.cancelRetry();
        this.retryMs = RETRY_FIRST_MS;
      }
      return allSaved;
    });
  }

  /** Drops a record's unsaved value (the record was deleted, or the value may not be stored). */
  forget(key: string): void {
    this.unsaved.delete(key);
    if (this.unsaved.size === 0) {
      this.failing = false;
      this.cancelRetry();
      this.retryMs = RETRY_FIRST_MS;
    }
  }

  /** Stops the timers, retries included, without saving (tests; a screen saver lives as long as the page). */
  dispose(): void {
    this.disposed = true;
    if (this.timer) clearTimeout(this.timer);
    if (this.savedTimer) clearTimeout(this.savedTimer);
    this.cancelRetry();
    this.timer = null;
    this.savedTimer = null;
  }
}

/**
 * A saver for a screen, for the page's whole life: what waits is sent when the page is hidden or
 * closed and before the application quits or restarts (the frame's flush waits for it).
 */
export function createScreenSaver<V>(options: SaverOptions<V>): Saver<V> {
  const saver = new Saver(options);
  onFlush(() => saver.flush().then(() => undefined));
  if (typeof window !== "undefined") {
    window.addEventListener("pagehide", () => void saver.flush());
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") void saver.flush();
    });
  }
  return saver;
}
