// The Draft tab's saving of node text. Every unsaved text is held per node until the core has it:
// an edit schedules a save 1 second later, bound to its node and its text when it was typed, so a
// save never writes one node's text into another nor an older text over a newer one. Saves run
// one after another in the order they were asked for. A failed save keeps the text unsaved; the
// next edit, a flush (Ctrl+S, a switch, leaving the page) or the next timer tries again.
import { SAVED_SHOWN_MS } from "../../../hooks/use-save-status";

export { SAVED_SHOWN_MS };
export const AUTOSAVE_DELAY_MS = 1000;

/** What the editor's status shows: "error" reads "Not saved". */
export type SaveStatus = "idle" | "saving" | "saved" | "error";

export interface DraftSaverHooks {
  /** Writes a node's text to the core; rejects on failure. */
  save: (nodeId: string, text: string) => Promise<void>;
  /** The status changed. */
  onStatus: (status: SaveStatus) => void;
  /** A text reached the core and is still the newest known for its node. */
  onSaved: (nodeId: string, text: string, byTimer: boolean) => void;
  /** A failure streak began (the first failure after a success or a start). */
  onFailed: (error: unknown) => void;
}

export class DraftSaver {
  /** The newest text of each node that the core does not have yet. */
  private readonly unsaved = new Map<string, string>();
  private timer: ReturnType<typeof setTimeout> | null = null;
  private savedTimer: ReturnType<typeof setTimeout> | null = null;
  private chain: Promise<unknown> = Promise.resolve();
  private failing = false;
  private status: SaveStatus = "idle";

  constructor(private readonly hooks: DraftSaverHooks) {}

  /** The node's newest text not yet saved, if any. */
  unsavedText(nodeId: string): string | undefined {
    return this.unsaved.get(nodeId);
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
    this.hooks.onStatus(status);
    if (status === "saved") {
      this.savedTimer = setTimeout(() => {
        this.savedTimer = null;
        if (this.status === "saved") this.setStatus("idle");
      }, SAVED_SHOWN_MS);
    }
  }

  /** An edit: the node's text is unsaved and a save is due 1 second after the last edit. */
  edit(nodeId: string, text: string): void {
    this.unsaved.set(nodeId, text);
    if (this.status !== "error") this.setStatus("saving");
    if (this.timer) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.saveAll(true);
    }, AUTOSAVE_DELAY_MS);
  }

  /** Saves every unsaved text now (or only one node's); true when all of them reached the core. */
  flush(nodeId?: string): Promise<boolean> {
    if (nodeId === undefined && this.timer) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    return this.saveAll(false, nodeId);
  }

  /**
   * Writes a text the tab sets itself (a restored snapshot): it becomes the node's unsaved text
   * and is saved at once, replacing any pending edit of that node.
   */
  write(nodeId: string, text: string): Promise<boolean> {
    this.unsaved.set(nodeId, text);
    return this.saveAll(false, nodeId);
  }

  /** Runs a write of the tab's own after every save already asked for (a split's first part). */
  queue<T>(task: () => Promise<T>): Promise<T> {
    const run = this.chain.then(task, task);
    this.chain = run.catch(() => undefined);
    return run;
  }

  /** After a switch: nothing to show for the new node unless a failure still waits. */
  resetStatus(): void {
    if (this.status === "error" && this.unsaved.size > 0) return;
    this.setStatus(this.timer ? "saving" : "idle");
  }

  private saveAll(byTimer: boolean, only?: string): Promise<boolean> {
    const entries = [...this.unsaved].filter(([id]) => only === undefined || id === only);
    if (entries.length === 0) return Promise.resolve(true);
    if (this.status !== "error") this.setStatus("saving");
    return this.queue(async () => {
      let allSaved = true;
      for (const [nodeId, text] of entries) {
        // A newer text of the same node was asked for meanwhile; its own save follows.
        if (this.unsaved.get(nodeId) !== text) continue;
        try {
          await this.hooks.save(nodeId, text);
          if (this.unsaved.get(nodeId) === text) {
            this.unsaved.delete(nodeId);
            this.hooks.onSaved(nodeId, text, byTimer);
          }
        } catch (error) {
          allSaved = false;
          if (!this.failing) this.hooks.onFailed(error);
          this.failing = true;
        }
      }
      if (!allSaved) {
        this.setStatus("error");
      } else if (this.unsaved.size === 0) {
        this.failing = false;
        this.setStatus("saved");
      } else {
        // Newer edits wait for their timer, or another node's failed text still waits.
        this.setStatus(this.failing ? "error" : "saving");
      }
      return allSaved;
    });
  }

  /** Drops a node's unsaved text (the node was deleted). */
  forget(nodeId: string): void {
    this.unsaved.delete(nodeId);
    if (this.unsaved.size === 0) this.failing = false;
  }

  /** Stops the timers without saving (the caller flushes first where text matters). */
  dispose(): void {
    if (this.timer) clearTimeout(this.timer);
    if (this.savedTimer) clearTimeout(this.savedTimer);
    this.timer = null;
    this.savedTimer = null;
  }
}
