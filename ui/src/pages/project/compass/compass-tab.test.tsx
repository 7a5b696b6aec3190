import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { StoryCompass } from "../../../core/records/story-compass";
import { Failure, fakeCore, type FakeCore } from "../../../test/fake-core";

let core: FakeCore;
vi.mock("../../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { CompassTab } = await import("./compass-tab");

const compass = (projectId: string, theme: string): StoryCompass => ({
  id: `c-${projectId}`,
  projectId,
  theme,
  centralConflict: null,
  worldRules: [`Rule of ${projectId}`],
  characterGoals: null,
  createdAt: "",
  updatedAt: "",
});

/** An answer the test lets through when it chooses. */
function held<T>() {
  let release: (value: T) => void = () => {};
  const promise = new Promise<T>((resolve) => (release = resolve));
  return { promise, release };
}

const upserts = () => core.calls.filter((c) => c.command === "upsert_story_compass").map((c) => c.args.input);

beforeEach(() => {
  core = fakeCore({ list_themes: [], upsert_story_compass: ({ input }: Record<string, unknown>) => input });
});
afterEach(cleanup);

test("a late answer for the book the tab left is dropped, and Save writes to the book shown", async () => {
  const slow = held<StoryCompass>();
  core.answers.set("get_story_compass", ({ projectId }: Record<string, unknown>) => (projectId === "p1" ? slow.promise : compass("p2", "Theme of p2")));
  const view = render(<CompassTab projectId="p1" />);
  view.rerender(<CompassTab projectId="p2" />);
  expect(await screen.findByDisplayValue("Theme of p2")).toBeTruthy();
  await act(async () => slow.release(compass("p1", "Theme of p1")));
  expect(screen.queryByDisplayValue("Theme of p1")).toBeNull();
  expect(screen.getByText("Rule of p2")).toBeTruthy();

  fireEvent.click(screen.getByRole("button", { name: "Save Compass" }));
  await screen.findByRole("button", { name: "Save Compass" });
  expect(upserts()).toEqual([{ projectId: "p2", theme: "Theme of p2", centralConflict: "", worldRules: ["Rule of p2"], characterGoals: {} }]);
});

test("a book without a compass shows empty fields after one with a compass", async () => {
  core.answers.set("get_story_compass", ({ projectId }: Record<string, unknown>) => (projectId === "p1" ? compass("p1", "Old theme") : null));
  const view = render(<CompassTab projectId="p1" />);
  await screen.findByDisplayValue("Old theme");
  view.rerender(<CompassTab projectId="p2" />);
  await screen.findByRole("button", { name: "Save Compass" });
  expect((screen.getByLabelText("Theme") as HTMLTextAreaElement).value).toBe("");
  expect(screen.queryByText("Rule of p1")).toBeNull();
});

test("clearing every field saves them empty", async () => {
  core.answers.set("get_story_compass", { ...compass("p1", "Old theme"), centralConflict: "War", characterGoals: { Bob: "Win" } });
  render(<CompassTab projectId="p1" />);
  fireEvent.change(await screen.findByLabelText("Theme"), { target: { value: "" } });
  fireEvent.change(screen.getByLabelText("Central conflict"), { target: { value: "  " } });
  fireEvent.click(screen.getByRole("button", { name: "Remove rule" }));
  fireEvent.click(screen.getByRole("button", { name: "Remove goal for Bob" }));
  fireEvent.click(screen.getByRole("button", { name: "Save Compass" }));
  await vi.waitFor(() => expect(upserts()).toHaveLength(1));
  expect(upserts()[0]).toStrictEqual({ projectId: "p1", theme: "", centralConflict: "", worldRules: [], characterGoals: {} });
});

test("after a failed load nothing can be saved over the stored compass", async () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  core.answers.set("get_story_compass", new Failure("database is locked"));
  render(<CompassTab projectId="p1" />);
  expect(await screen.findByText("Failed to load compass")).toBeTruthy();
  expect(screen.queryByRole("button", { name: "Save Compass" })).toBeNull();

  core.answers.set("get_story_compass", compass("p1", "Back"));
  fireEvent.click(screen.getByRole("button", { name: "Try again" }));
  expect(await screen.findByDisplayValue("Back")).toBeTruthy();
  expect(upserts()).toEqual([]);
});
