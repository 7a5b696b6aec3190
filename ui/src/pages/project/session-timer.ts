// The writing-session timer of the open project. It lives with the workspace rather than inside the
// Sessions tab, so a session keeps running while the writer works in another tab and the words
// written there count; leaving the project (or the program) ends it.
import { reportFailure } from "../../components/call-or-report";
import { callCommand } from "../../core/commands";
import type { Chapter } from "../../core/records/chapters";
import { binderOrder } from "../../lib/binder-tree";
import { totalWordCount } from "../../lib/word-count";

/** What the Sessions tab shows of a session. */
export interface SessionSnapshot {
  running: boolean;
  /** When the running stretch started (ms since the epoch); null while not running. */
  startedAt: number | null;
  /** Whole seconds counted before the running stretch (the value shown while paused). */
  elapsedBefore: number;
  /** The word total when the session started. */
  baseline: number;
  /** The word total of the nodes last read. */
  currentTotal: number;
  /** The nodes last read, in the order the manuscript reads. */
  nodes: Chapter[];
}

export const NODE_REREAD_MS = 10_000;

const STOPPED: SessionSnapshot = {
  running: false,
  startedAt: null,
  elapsedBefore: 0,
  baseline: 0,
  currentTotal: 0,
  nodes: [],
};

/** The whole seconds of a session at `now`. */
export function elapsedSeconds(state: Pick<SessionSnapshot, "running" | "startedAt" | "elapsedBefore">, now: number): number {
  if (!state.running || state.startedAt === null) return state.elapsedBefore;
  return state.elapsedBefore + Math.max(0, Math.floor((now - state.startedAt) / 1000));
}

/** Words written in the session; deleting text never makes it negative. */
export function sessionWords(currentTotal: number, baseline: number): number {
  return Math.max(0, currentTotal - baseline);
}

/** Words per minute, rounded (halves up), and 0 until the session is past its first minute. */
export function wordsPerMinute(words: number, elapsed: number): number {
  if (elapsed <= 60) return 0;
  return Math.floor((words / elapsed) * 60 + 0.5);
}

/** "HH:MM:SS", each part at least two digits; hours are not wrapped. */
export function formatElapsed(totalSeconds: number): string {
  const seconds = Math.max(0, Math.floor(totalSeconds));
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${pad(Math.floor(seconds / 3600))}:${pad(Math.floor((seconds % 3600) / 60))}:${pad(seconds % 60)}`;
}

/** The filled share of the daily-goal bar, 0 to 100. */
export function goalPercent(words: number, goal: number): number {
  if (goal <= 0) return 0;
  return Math.min(100, (words / goal) * 100);
}

/** One project's session: a small store the Sessions tab subscribes to. */
export class SessionTimer {
  private state: SessionSnapshot = STOPPED;
  private listeners = new Set<() => void>();
  private reread: ReturnType<typeof setInterval> | null = null;
  private disposed = false;
  // Until the binder has been read once the total is not known: a session started before that
  // takes its baseline from the first read, not from zero (which would count the whole book).
  private totalKnown = false;

  constructor(
    readonly projectId: string,
    private readonly now: () => number = Date.now,
  ) {}

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  snapshot = (): SessionSnapshot => this.state;

  private set(next: Partial<SessionSnapshot>) {
    this.state = { ...this.state, ...next };
    for (const listener of this.listeners) listener();
  }

  /** Reads the binder again; outside a session (or on the first read) the baseline follows the total. */
  async readNodes(): Promise<void> {
    let nodes: Chapter[];
    try {
      nodes = binderOrder(await callCommand("list_chapters", { projectId: this.projectId }));
    } catch (error) {
      reportFailure(error, { failure: "Failed to load chapters", notice: "Failed to load session data", quiet: this.disposed });
      return;
    }
    if (this.disposed) return;
    const total = totalWordCount(nodes);
    const keepBaseline = this.state.running && this.totalKnown;
    this.totalKnown = true;
    this.set(keepBaseline ? { nodes, currentTotal: total } : { nodes, currentTotal: total, baseline: total });
  }

  start(): void {
    this.set({ running: true, startedAt: this.now(), elapsedBefore: 0, baseline: this.state.currentTotal });
    this.stopRereads();
    this.reread = setInterval(() => void this.readNodes(), NODE_REREAD_MS);
  }

  pause(): void {
    if (!this.state.running) return;
    this.stopRereads();
    this.set({ running: false, startedAt: null, elapsedBefore: elapsedSeconds(this.state, this.now()) });
  }

  reset(): void {
    this.stopRereads();
    this.set({ running: false, startedAt: null, elapsedBefore: 0, baseline: this.state.currentTotal });
  }

  /** Ends the session for good (the writer left the project). */
  dispose(): void {
    this.disposed = true;
    this.stopRereads();
    this.listeners.clear();
  }

  private stopRereads() {
    if (this.reread !== null) clearInterval(this.reread);
    this.reread = null;
  }
}
