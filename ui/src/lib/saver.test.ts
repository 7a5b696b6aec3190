import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RETRY_LONGEST_MS, SAVED_SHOWN_MS, Saver, type SaveStatus } from "./saver";

const AUTOSAVE_DELAY_MS = 1000;

interface Harness {
  saver: Saver<string>;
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
  h.saver = new Saver<string>({
    delayMs: AUTOSAVE_DELAY_MS,
    write: async (id, text) => {
      if (h.gate.held) await new Promise<void>((resolve) => h.gate.waiting.push(resolve));
      h.saves.push([id, text]);
      if (h.failing.on) throw new Error("disk full");
      return `answer for ${text}`;
    },
  });
  h.saver.listen({
    status: (status) => h.statuses.push(status),
    saved: (id, text, _answer, byTimer) => h.saved.push([id, text, byTimer]),
    failed: (_id, _error, { first }) => {
      if (first) h.failures += 1;
    },
  });
  return h;
}

const release = (h: Harness) => {
  h.gate.held = false;
  h.gate.waiting.splice(0).forEach((go) => go());
};
const settle = async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
};
const last = (h: Harness) => h.statuses[h.statuses.length - 1];

describe("Saver", () => {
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
    expect(h.saver.latest("A")).toBe("first and more");
    h.gate.held = false;
    h.gate.waiting.splice(0).forEach((go) => go());
    await flushing;
    // The older save landed but is not reported as the node's text: a newer one waits.
    expect(h.saved).toEqual([]);
    expect(h.saver.latest("A")).toBe("first and more");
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
    expect(h.saver.latest("A")).toBe("precious");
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

  it("a failed save is tried again by itself until stored, with one notice and no edit or flush", async () => {
    const h = harness();
    const notices: string[] = [];
    // How a screen notifies: its first failure, and none for the saver's own retries.
    h.saver.listen({ failed: (id, _error, { first, retry }) => first && !retry && notices.push(id) });
    h.failing.on = true;
    h.saver.edit("A", "a sentence typed under a lock");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(last(h)).toBe("error");
    // The store stays locked through several retries.
    await vi.advanceTimersByTimeAsync(3 * RETRY_LONGEST_MS);
    expect(h.saves.length).toBeGreaterThan(2);
    expect(last(h)).toBe("error");
    const before = h.statuses.length;
    h.failing.on = false;
    await vi.advanceTimersByTimeAsync(RETRY_LONGEST_MS);
    expect(h.saves.at(-1)).toEqual(["A", "a sentence typed under a lock"]);
    expect(h.saver.hasUnsaved()).toBe(false);
    expect(h.statuses.slice(before)).toEqual(["saved"]);
    expect(h.failures).toBe(1);
    expect(notices).toEqual(["A"]);
    // Once stored, nothing more is sent.
    const sent = h.saves.length;
    await vi.advanceTimersByTimeAsync(3 * RETRY_LONGEST_MS);
    expect(h.saves.length).toBe(sent);
    expect(last(h)).toBe("idle");
  });

  it("an edit or a flush while a retry waits takes its place: one save per attempt", async () => {
    const h = harness();
    h.failing.on = true;
    h.saver.edit("A", "one");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(await h.saver.flush()).toBe(false);
    h.saver.edit("A", "one two");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS);
    expect(h.saves.length).toBe(3);
    h.failing.on = false;
    await vi.advanceTimersByTimeAsync(3 * RETRY_LONGEST_MS);
    expect(h.saves).toEqual([
      ["A", "one"],
      ["A", "one"],
      ["A", "one two"],
      ["A", "one two"],
    ]);
    expect(last(h)).toBe("idle");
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

  it("a switch after the open node's own flush shows nothing while its timer has nothing left to save", async () => {
    const h = harness();
    h.saver.edit("A", "typed");
    // A split sends the node's text at once, then opens the new node.
    await h.saver.flush("A");
    h.saver.resetStatus();
    expect(last(h)).toBe("idle");
    await vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS + SAVED_SHOWN_MS);
    expect(last(h)).toBe("idle");
    expect(h.saves).toEqual([["A", "typed"]]);
    // With a value still on its way, the switch shows it saving until it is stored.
    h.gate.held = true;
    h.saver.edit("B", "b");
    void h.saver.flush("B");
    h.saver.resetStatus();
    expect(last(h)).toBe("saving");
    release(h);
    await settle();
    expect(last(h)).toBe("saved");
  });

  it("a value on its way stays the record's newest until stored, and a flush meanwhile does not send it twice", async () => {
    const h = harness();
    h.gate.held = true;
    h.saver.edit("A", "typed");
    void h.saver.flush();
    await settle();
    // A screen built again now starts from what was typed, not from the older stored record.
    expect(h.saver.latest("A")).toBe("typed");
    const quitting = h.saver.flush();
    release(h);
    expect(await quitting).toBe(true);
    expect(h.saves).toEqual([["A", "typed"]]);
    expect(h.saver.latest("A")).toBeUndefined();
  });

  it("settled waits for the saves on their way and those queued behind them", async () => {
    const h = harness();
    h.gate.held = true;
    h.saver.edit("A", "a");
    void h.saver.flush();
    h.saver.edit("B", "b");
    void h.saver.flush();
    let done = false;
    void h.saver.settled().then(() => (done = true));
    await settle();
    expect(done).toBe(false);
    release(h);
    await vi.waitFor(() => expect(done).toBe(true));
    expect(h.saves).toEqual([
      ["A", "a"],
      ["B", "b"],
    ]);
  });

  it("an older write ends only when the newer one asked for meanwhile is stored; the saved record's answer is handed on", async () => {
    const h = harness();
    const answers: unknown[] = [];
    h.saver.listen({ saved: (_key, _value, answer) => answers.push(answer) });
    h.gate.held = true;
    const first = h.saver.write("A", "one");
    await settle();
    const second = h.saver.write("A", "two");
    let firstEnded = false;
    void first.then(() => (firstEnded = true));
    h.gate.waiting.splice(0).forEach((go) => go());
    await settle();
    // "one" is stored, but "two" is on its way and gated still.
    expect(firstEnded).toBe(false);
    release(h);
    expect(await first).toBe(true);
    expect(await second).toBe(true);
    expect(h.saves).toEqual([
      ["A", "one"],
      ["A", "two"],
    ]);
    // Only the newest value's save is reported: an older answer would show older fields.
    expect(answers).toEqual(["answer for two"]);
  });

  describe("an answer that arrives later changes only its own fields on the newest copy", () => {
    type Sheet = { genre: string; voice?: string };
    const sheetSaver = () => {
      const stored: Sheet[] = [{ genre: "" }];
      const saver = new Saver<Sheet>({
        delayMs: 1500,
        write: async (_key, value) => {
          stored.push(value);
        },
      });
      const changed: Sheet[] = [];
      saver.listen({ changed: (_key, value) => changed.push(value) });
      return { saver, stored, changed, read: async () => stored[stored.length - 1] };
    };
    const withVoice = (sheet: Sheet): Sheet => ({ ...sheet, voice: "terse" });

    it.each([
      ["typed and still waiting", true],
      ["typed and stored before the answer", false],
    ])("genre %s", async (_name, waiting) => {
      const { saver, stored, changed, read } = sheetSaver();
      saver.edit("p1", { genre: "Sea thriller" });
      if (!waiting) await saver.flush();
      expect(await saver.update("p1", withVoice, read)).toBe(true);
      expect(stored.at(-1)).toEqual({ genre: "Sea thriller", voice: "terse" });
      expect(changed).toEqual([{ genre: "Sea thriller", voice: "terse" }]);
    });

    it("an edit typed while the stored copy is read is kept", async () => {
      const { saver, stored, read } = sheetSaver();
      const slowRead = async () => {
        const value = await read();
        saver.edit("p1", { genre: "Noir" });
        return value;
      };
      await saver.update("p1", withVoice, slowRead);
      expect(stored.at(-1)).toEqual({ genre: "Noir", voice: "terse" });
    });
  });
});
