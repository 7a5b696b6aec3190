import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { TimelineEvent } from "../../../core/records/timeline-events";
import { Failure, fakeCore, type FakeCore } from "../../../test/fake-core";

let core: FakeCore;
const notices: string[] = [];
vi.mock("../../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
vi.mock("../../../components/notifications", () => ({
  notify: {
    info: (text: string) => notices.push(`info: ${text}`),
    success: (text: string) => notices.push(`success: ${text}`),
    error: (text: string) => notices.push(`error: ${text}`),
  },
}));
const { TimelineTab } = await import("./timeline-tab");
const { useTimelineData } = await import("./use-timeline-data");

const event = (projectId: string, title: string, overrides: Partial<TimelineEvent> = {}): TimelineEvent => ({
  id: `${projectId}-${title}`,
  projectId,
  title,
  description: null,
  eventDate: null,
  mode: "STORY",
  linkedChapterId: null,
  linkedCharacterId: null,
  sortOrder: 0,
  createdAt: "",
  updatedAt: "",
  ...overrides,
});

const writes = () => core.calls.filter((c) => /^(create|update|delete)_/.test(c.command));

beforeEach(() => {
  notices.length = 0;
  core = fakeCore({ list_timeline_events: [], list_chapters: [], list_characters: [] });
});
afterEach(cleanup);

test("a late load for the book the tab left is dropped", async () => {
  let release: (events: TimelineEvent[]) => void = () => {};
  core.answers.set("list_timeline_events", ({ projectId }: Record<string, unknown>) =>
    projectId === "p1" ? new Promise((resolve) => (release = resolve)) : [event("p2", "Second book")],
  );
  const view = render(<TimelineTab projectId="p1" />);
  view.rerender(<TimelineTab projectId="p2" />);
  await screen.findByText("Second book");
  await act(async () => release([event("p1", "First book")]));
  expect(screen.queryByText("First book")).toBeNull();
  expect(screen.getByText("Second book")).toBeTruthy();
});

test("saving without a title says so and calls nothing", async () => {
  render(<TimelineTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: "Add Event" }));
  fireEvent.change(screen.getByLabelText("Title *"), { target: { value: "   " } });
  fireEvent.click(screen.getByRole("button", { name: "Save" }));
  expect(notices).toEqual(["error: Title is required"]);
  expect(writes()).toEqual([]);
  expect(screen.getByRole("dialog")).toBeTruthy();
});

test("a sync whose read of the events fails creates nothing and says the sync failed", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  core.answers.set("get_project", { outline: { acts: [{ scenes: [{ title: "Dawn" }] }] } });
  core.answers.set("list_worldbuilding_items", []);
  render(<TimelineTab projectId="p1" />);
  await screen.findByRole("button", { name: "Add Event" });
  core.answers.set("list_timeline_events", new Failure("database is locked"));
  fireEvent.click(screen.getByRole("button", { name: "Sync from Outline" }));
  await vi.waitFor(() => expect(notices).toEqual(["error: Timeline sync failed"]));
  expect(writes()).toEqual([]);
});

test("a new event in the historical view starts as Historical", async () => {
  render(<TimelineTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: "Historical" }));
  fireEvent.click(screen.getByRole("button", { name: "Add Event" }));
  expect((screen.getByLabelText("Mode") as HTMLSelectElement).value).toBe("HISTORICAL");
});

test("a second move before the first is saved starts from the order on screen and is saved after it", async () => {
  // A stored table whose writes wait until released, one by one, so the two moves overlap.
  const stored = new Map(["First", "Backdrop", "Second", "Third"].map((title, i) => {
    const e = event("p1", title, { sortOrder: i, mode: title === "Backdrop" ? "HISTORICAL" : "STORY" });
    return [e.id, e];
  }));
  const held: Array<() => void> = [];
  core.answers.set("list_timeline_events", () => [...stored.values()].map((e) => ({ ...e })).sort((a, b) => a.sortOrder - b.sortOrder));
  core.answers.set("update_timeline_event", ({ id, input }: Record<string, unknown>) =>
    new Promise<void>((resolve) =>
      held.push(() => {
        stored.get(id as string)!.sortOrder = (input as { sortOrder: number }).sortOrder;
        resolve();
      }),
    ),
  );
  const order = (events: TimelineEvent[]) => events.map((e) => `${e.title}:${e.sortOrder}`).join(" ");
  const { result } = renderHook(() => useTimelineData("p1"));
  await vi.waitFor(() => expect(result.current.loading).toBe(false));

  let first: Promise<void> = Promise.resolve();
  let second: Promise<void> = Promise.resolve();
  act(() => void (first = result.current.reorder("p1-Third", "p1-First")));
  await vi.waitFor(() => expect(held).toHaveLength(1));
  act(() => void (second = result.current.reorder("p1-Second", "p1-First")));
  expect(order(result.current.events)).toBe("Third:0 Second:1 First:2 Backdrop:3");
  // Release the writes one at a time as they come, until both moves are saved.
  await act(async () => {
    let done = false;
    void Promise.all([first, second]).then(() => (done = true));
    while (!done) {
      await vi.waitFor(() => expect(held.length > 0 || done).toBe(true));
      held.shift()?.();
    }
  });
  expect(order([...stored.values()].sort((a, b) => a.sortOrder - b.sortOrder))).toBe("Third:0 Second:1 First:2 Backdrop:3");
  expect(order(result.current.events)).toBe("Third:0 Second:1 First:2 Backdrop:3");
  // The first move's writes all go before the second's.
  expect(writes().map((c) => `${(c.args.id as string).slice(3)}:${(c.args.input as { sortOrder: number }).sortOrder}`)).toEqual([
    "Third:0", "First:1", "Backdrop:2", "Second:3", "Second:1", "First:2", "Backdrop:3",
  ]);
});
