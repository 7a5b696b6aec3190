import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { fakeCore, type FakeCore } from "../../test/fake-core";
import { chapterRecord } from "../../test/project-fixtures";

let core: FakeCore;
vi.mock("../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { SessionTimer, elapsedSeconds, formatElapsed, goalPercent, sessionWords, wordsPerMinute, NODE_REREAD_MS } = await import(
  "./session-timer"
);

describe("session arithmetic", () => {
  test.each([
    [0, "00:00:00"],
    [59, "00:00:59"],
    [61, "00:01:01"],
    [3600, "01:00:00"],
    [360_000, "100:00:00"],
    [-5, "00:00:00"],
  ])("%i seconds show as %s", (seconds, text) => {
    expect(formatElapsed(seconds)).toBe(text);
  });

  test.each([
    [120, 60, 0],
    [0, 0, 0],
    [60, 61, 59],
    [30, 60, 0],
    [100, 61, 98],
    [1, 120, 1],
    [1, 240, 0],
  ])("%i words after %i seconds: %i per minute", (words, elapsed, wpm) => {
    expect(wordsPerMinute(words, elapsed)).toBe(wpm);
  });

  test("halves round up", () => {
    // 3 words in 72 s is 2.5 per minute.
    expect(wordsPerMinute(3, 72)).toBe(3);
  });

  test.each([
    [120, 100, 20],
    [80, 100, 0],
    [100, 100, 0],
  ])("total %i over baseline %i: %i session words", (current, baseline, words) => {
    expect(sessionWords(current, baseline)).toBe(words);
  });

  test.each([
    [0, 500, 0],
    [250, 500, 50],
    [500, 500, 100],
    [900, 500, 100],
    [10, 0, 0],
  ])("%i of goal %i fills %i%%", (words, goal, percent) => {
    expect(goalPercent(words, goal)).toBe(percent);
  });

  test("elapsed counts whole seconds of the running stretch on top of the paused ones", () => {
    expect(elapsedSeconds({ running: true, startedAt: 1000, elapsedBefore: 5 }, 4999)).toBe(8);
    expect(elapsedSeconds({ running: false, startedAt: null, elapsedBefore: 5 }, 99_999)).toBe(5);
  });
});

describe("SessionTimer", () => {
  let now = 0;
  let nodes = [chapterRecord({ id: "c1", content: "one two three" })];
  beforeEach(() => {
    vi.useFakeTimers();
    now = 1_000_000;
    nodes = [chapterRecord({ id: "c1", content: "one two three" })];
    core = fakeCore({ list_chapters: () => nodes });
  });
  afterEach(() => vi.useRealTimers());

  test("words written elsewhere during a session count; the baseline stays while running", async () => {
    const timer = new SessionTimer("p1", () => now);
    await timer.readNodes();
    expect(timer.snapshot().baseline).toBe(3);
    timer.start();
    nodes = [chapterRecord({ id: "c1", content: "one two three four five" })];
    now += NODE_REREAD_MS;
    await vi.advanceTimersByTimeAsync(NODE_REREAD_MS);
    const state = timer.snapshot();
    expect(state.currentTotal).toBe(5);
    expect(sessionWords(state.currentTotal, state.baseline)).toBe(2);
    expect(elapsedSeconds(state, now)).toBe(10);
    expect(core.calls.filter((c) => c.command === "list_chapters")).toHaveLength(2);
    expect(core.calls[0].args).toEqual({ projectId: "p1" });
    timer.dispose();
  });

  test("pause keeps the numbers, start after pause begins again, reset stops at the current total", async () => {
    const timer = new SessionTimer("p1", () => now);
    await timer.readNodes();
    timer.start();
    now += 42_000;
    timer.pause();
    expect(elapsedSeconds(timer.snapshot(), now + 99_000)).toBe(42);
    nodes = [chapterRecord({ id: "c1", content: "a b c d e f g" })];
    await timer.readNodes();
    // Outside a session the baseline follows the binder.
    expect(timer.snapshot().baseline).toBe(7);
    timer.start();
    expect(elapsedSeconds(timer.snapshot(), now)).toBe(0);
    now += 5000;
    timer.reset();
    expect(timer.snapshot()).toMatchObject({ running: false, elapsedBefore: 0, baseline: 7 });
    timer.dispose();
  });

  test("a session started before the binder's first read counts from the total that read finds", async () => {
    const timer = new SessionTimer("p1", () => now);
    timer.start();
    await timer.readNodes();
    expect(timer.snapshot()).toMatchObject({ running: true, currentTotal: 3, baseline: 3 });
    nodes = [chapterRecord({ id: "c1", content: "one two three four five" })];
    await vi.advanceTimersByTimeAsync(NODE_REREAD_MS);
    const state = timer.snapshot();
    expect(sessionWords(state.currentTotal, state.baseline)).toBe(2);
    timer.dispose();
  });

  test("no reads after the project is left", async () => {
    const timer = new SessionTimer("p1", () => now);
    timer.start();
    timer.dispose();
    await vi.advanceTimersByTimeAsync(NODE_REREAD_MS * 3);
    expect(core.calls).toHaveLength(0);
  });
});
