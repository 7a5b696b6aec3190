import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AUTOSAVE_DELAY_MS, DraftSaver, SAVED_SHOWN_MS, type SaveStatus } from "./draft-saver";

interface Harness {
  saver: DraftSaver;
  saves: Array<[string, string]>;
  statuses: SaveStatus[];
  saved: Array<[string, string, boolean]>;
  failures: number;
  /** Makes the next saves fail until set back. */
  failing: { on: boolean };
  /** When set, saves wait for `release()`. */
  gate: { held: boolean; waiting: Array<() => void> };
}

function harness(): Harness {
  const h: Harness = {
    saves: [],
    statuses: [],
    saved: [],
    failures: 0,
    failing: { on: false },
    gate: { held: false, waiting: [] },
  } as unknown as Harness;
  h.saver = new DraftSaver({
    save: async (id, text) => {
      if (h.gate.held) await new Promise<void>((resolve) => h.gate.waiting.push(resolve));
      h.saves.push([id, text]);
      if (h.failing.on) throw new Error("disk full");
    },
    onStatus: (status) => h.statuses.push(status),
    onSaved: (id, text, byTimer) => h.saved.push([id, text, byTimer]),
    onFailed: () => {
      h.failures += 1;
    },
  });
  return h;
}

const settle = async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
};
const last = (h: Harness) => h.statuses[h.statuses.length - 1];

describe("DraftSaver", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("saves once, 1 s after the last of a burst of edits, then shows Saved and goes idle", async () => {
    const h = harness();
    h.saver.edit("A", "o");
    await vi.advanceTimersByTimeAsync(600);
    h.saver.edit("A", "on");
    h.saver.edit("A", "one");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS - 1);
    expect(h.saves).toEqual([]);
    expect(last(h)).toBe("saving");
    await vi.advanceTimersByTimeAsync(1);
    expect(h.saves).toEqual([["A", "one"]]);
    expect(h.saved).toEqual([["A", "one", true]]);
    expect(last(h)).toBe("saved");
    await vi.advanceTimersByTimeAsync(SAVED_SHOWN_MS);
    expect(last(h)).toBe("idle");
  });

  it("a flush on a switch saves the left node's own text at once and the timer adds nothing", async () => {
    const h = harness();
    h.saver.edit("A", "alpha");
    await vi.advanceTimersByTimeAsync(500);
    await h.saver.flush();
    expect(h.saves).toEqual([["A", "alpha"]]);
    h.saver.edit("B", "beta");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(h.saves).toEqual([
      ["A", "alpha"],
      ["B", "beta"],
    ]);
  });

  it("an emptied text is saved too", async () => {
    const h = harness();
    h.saver.edit("A", "");
    await h.saver.flush();
    expect(h.saves).toEqual([["A", ""]]);
  });

  it("keeps the newest text while an older save is on its way (A, B, A before the answer)", async () => {
    const h = harness();
    h.gate.held = true;
    h.saver.edit("A", "first");
    const flushing = h.saver.flush();
    await settle();
    h.saver.edit("A", "first and more");
    expect(h.saver.unsavedText("A")).toBe("first and more");
    h.gate.held = false;
    h.gate.waiting.splice(0).forEach((go) => go());
    await flushing;
    // The older save landed but is not reported as the node's text: a newer one waits.
    expect(h.saved).toEqual([]);
    expect(h.saver.unsavedText("A")).toBe("first and more");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(h.saves.at(-1)).toEqual(["A", "first and more"]);
    expect(h.saved).toEqual([["A", "first and more", true]]);
  });

  it("a failure shows Not saved once, keeps the text and never stays on saving", async () => {
    const h = harness();
    h.failing.on = true;
    h.saver.edit("A", "precious");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(last(h)).toBe("error");
    expect(h.failures).toBe(1);
    expect(h.saver.unsavedText("A")).toBe("precious");
    // The next edit retries; a second failure raises no second notice and the status stays.
    h.saver.edit("A", "precious words");
    expect(last(h)).toBe("error");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(h.failures).toBe(1);
    expect(last(h)).toBe("error");
    // Ctrl+S once the store works again.
    h.failing.on = false;
    expect(await h.saver.flush()).toBe(true);
    expect(h.saves.at(-1)).toEqual(["A", "precious words"]);
    expect(last(h)).toBe("saved");
    expect(h.saver.hasUnsaved()).toBe(false);
  });

  it("a failed node is retried when another node's timer fires", async () => {
    const h = harness();
    h.failing.on = true;
    h.saver.edit("A", "kept");
    await h.saver.flush();
    h.failing.on = false;
    h.saver.edit("B", "other");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(h.saves.slice(1)).toEqual([
      ["A", "kept"],
      ["B", "other"],
    ]);
    expect(last(h)).toBe("saved");
  });

  it("a written text replaces a pending edit of that node and is saved at once", async () => {
    const h = harness();
    h.saver.edit("A", "typed just before the split");
    expect(await h.saver.write("A", "restored")).toBe(true);
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(h.saves).toEqual([["A", "restored"]]);
  });

  it("a queued write of the tab runs after the saves already asked for", async () => {
    const h = harness();
    h.saver.edit("A", "whole text");
    void h.saver.flush("A");
    await h.saver.queue(async () => {
      h.saves.push(["A", "first part"]);
    });
    expect(h.saves).toEqual([
      ["A", "whole text"],
      ["A", "first part"],
    ]);
  });

  it("flushing one node leaves another node's pending edit to its timer", async () => {
    const h = harness();
    h.saver.edit("A", "a");
    h.saver.edit("B", "b");
    await h.saver.flush("A");
    expect(h.saves).toEqual([["A", "a"]]);
    expect(last(h)).toBe("saving");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(h.saves).toEqual([
      ["A", "a"],
      ["B", "b"],
    ]);
  });
});
