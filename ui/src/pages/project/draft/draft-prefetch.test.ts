import { afterEach, beforeEach, expect, test, vi } from "vitest";

const calls: unknown[] = [];
vi.mock("../../../core/commands", () => ({
  callCommand: (command: string, args: unknown) => {
    calls.push([command, args]);
    return Promise.resolve([{ id: "n1" }]);
  },
}));
let { prefetchNodeList, takePrefetchedNodeList } = await import("./draft-prefetch");

beforeEach(async () => {
  vi.resetModules();
  ({ prefetchNodeList, takePrefetchedNodeList } = await import("./draft-prefetch"));
  vi.useFakeTimers();
  calls.length = 0;
});
afterEach(() => vi.useRealTimers());

test.each([
  ["the same book, soon", "p1", 0, true],
  ["another book", "p2", 0, false],
  ["the same book, after the list may have changed", "p1", 10_001, false],
])("an early list is handed to %s: %s", async (_name, asked, waited, handed) => {
  prefetchNodeList("p1");
  expect(calls).toEqual([["list_chapters", { projectId: "p1" }]]);
  vi.advanceTimersByTime(waited);
  const list = takePrefetchedNodeList(asked);
  expect(list !== null).toBe(handed);
  if (list) expect(await list).toEqual([{ id: "n1" }]);
});

test("an early list is handed out once; a later load asks afresh", () => {
  prefetchNodeList("p1");
  expect(takePrefetchedNodeList("p1")).not.toBeNull();
  expect(takePrefetchedNodeList("p1")).toBeNull();
});

test("an early read asked for after the tab has loaded is not made, so no later showing gets an old list", () => {
  // The tab showed before the early read was asked (a loaded machine), and shows again after a
  // consistency fix in another tab: it reads afresh.
  expect(takePrefetchedNodeList("p1")).toBeNull();
  prefetchNodeList("p1");
  expect(calls).toEqual([]);
  expect(takePrefetchedNodeList("p1")).toBeNull();
});
