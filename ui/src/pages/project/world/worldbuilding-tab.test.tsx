// The World tab against a scripted core: autosave and its flush, new items stored only by Create.
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import type { WorldbuildingItem } from "../../../core/records/worldbuilding-items";
import { fakeCore, type FakeCore } from "../../../test/fake-core";

// Rendering the whole tab is slow on a busy machine; the default limit is for small components.
vi.setConfig({ testTimeout: 20_000 });

let core: FakeCore;
vi.mock("../../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: () => () => undefined,
}));
const { WorldbuildingTab } = await import("./worldbuilding-tab");
const { AUTOSAVE_DELAY_MS } = await import("./use-world-items");

const item = (id: string, type: string, name: string, data: unknown, seriesId: string | null = null): WorldbuildingItem => ({
  id,
  projectId: "p1",
  type,
  name,
  data,
  seriesId,
  createdAt: "",
  updatedAt: "",
});

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  core = fakeCore({
    list_worldbuilding_items: [
      item("port", "LOCATION", "Ravenhold", { description: "A port", climate: "wet", ghostKey: 7 }),
      item("guild", "FACTION", "Salt Guild", { description: "Traders" }, "series-1"),
    ],
    update_worldbuilding_item: ({ id }: Record<string, unknown>) => item(id as string, "LOCATION", "x", {}),
    create_worldbuilding_item: ({ input }: Record<string, unknown>) => ({ ...item("new", "", "", {}), ...(input as object) }),
    delete_worldbuilding_item: null,
  });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const calls = (command: string) => core.calls.filter((c) => c.command === command).map((c) => c.args);
const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

test("an edited item is saved before the next one opens, its unknown keys and type untouched", async () => {
  render(<WorldbuildingTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: "Edit Ravenhold" }));
  fireEvent.change(screen.getByLabelText("Climate"), { target: { value: "foggy" } });
  fireEvent.click(screen.getAllByRole("button", { name: "Close" })[0]);
  await settle();
  expect(calls("update_worldbuilding_item")).toEqual([
    { id: "port", input: { name: "Ravenhold", data: { description: "A port", climate: "foggy", ghostKey: 7 } } },
  ]);
  // Opening another item switches the sub-tab to its type.
  fireEvent.mouseDown(screen.getByRole("tab", { name: /Factions/ }));
  fireEvent.click(await screen.findByRole("button", { name: "Edit Salt Guild" }));
  expect(screen.getByRole("dialog", { name: "Edit Faction" })).toBeTruthy();
});

test("an emptied name stops the autosave and disables Save Now", async () => {
  render(<WorldbuildingTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: "Edit Ravenhold" }));
  fireEvent.change(screen.getByLabelText("Name"), { target: { value: "  " } });
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
  expect(calls("update_worldbuilding_item")).toEqual([]);
  expect(screen.getByRole("button", { name: "Save Now" })).toHaveProperty("disabled", true);
});

test("a new item stores nothing until Create; closing it with changes asks first", async () => {
  const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
  render(<WorldbuildingTab projectId="p1" />);
  await screen.findByRole("button", { name: "Edit Ravenhold" });
  fireEvent.click(screen.getByRole("button", { name: "Add" }));
  const dialog = screen.getByRole("dialog", { name: "New Location" });
  fireEvent.change(within(dialog).getByLabelText("Name"), { target: { value: "Ashfall" } });
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS * 2));
  fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
  expect(confirm).toHaveBeenCalledWith("Discard this new entry?");
  expect(screen.getByRole("dialog", { name: "New Location" })).toBeTruthy();
  expect(calls("create_worldbuilding_item")).toEqual([]);
  fireEvent.click(within(dialog).getByRole("button", { name: "Create" }));
  await settle();
  expect(calls("create_worldbuilding_item")).toEqual([{ input: { projectId: "p1", type: "LOCATION", name: "Ashfall", data: { description: "" } } }]);
  expect(screen.queryByRole("dialog")).toBeNull();
});

test("deleting a shared item says it leaves every book of the series", async () => {
  const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
  render(<WorldbuildingTab projectId="p1" />);
  await screen.findByRole("button", { name: "Edit Ravenhold" });
  fireEvent.mouseDown(screen.getByRole("tab", { name: /Factions/ }));
  fireEvent.click(await screen.findByRole("button", { name: "Delete Salt Guild" }));
  await settle();
  expect(confirm.mock.calls[0][0]).toBe(
    'Delete "Salt Guild"? This item is shared across the series: it will be removed from every book in the series. This cannot be undone.',
  );
  expect(calls("delete_worldbuilding_item")).toEqual([{ id: "guild" }]);
});

test("a late list of the book the writer left is dropped", async () => {
  let release: (items: WorldbuildingItem[]) => void = () => undefined;
  core.answers.set("list_worldbuilding_items", ({ projectId }: Record<string, unknown>) =>
    projectId === "p1" ? new Promise<WorldbuildingItem[]>((resolve) => (release = resolve)) : [item("p2item", "LOCATION", "Second Book Place", {})],
  );
  const view = render(<WorldbuildingTab projectId="p1" />);
  view.rerender(<WorldbuildingTab projectId="p2" />);
  await screen.findByRole("button", { name: "Edit Second Book Place" });
  release([item("port", "LOCATION", "Ravenhold", {})]);
  await settle();
  expect(screen.queryByText("Ravenhold")).toBeNull();
});

test("an item closed inside the delay and opened again shows the new text, and the next autosave keeps it", async () => {
  render(<WorldbuildingTab projectId="p1" />);
  fireEvent.click(await screen.findByRole("button", { name: "Edit Ravenhold" }));
  fireEvent.change(screen.getByLabelText("Description"), { target: { value: "A drowned port" } });
  fireEvent.click(screen.getAllByRole("button", { name: "Close" })[0]);
  await settle();
  // The scripted core's list still holds the old text, as a list read before the save would.
  fireEvent.click(await screen.findByRole("button", { name: "Edit Ravenhold" }));
  expect(screen.getByLabelText("Description")).toHaveProperty("value", "A drowned port");
  fireEvent.change(screen.getByLabelText("Climate"), { target: { value: "foggy" } });
  await act(() => vi.advanceTimersByTimeAsync(AUTOSAVE_DELAY_MS));
  expect(calls("update_worldbuilding_item").at(-1)).toEqual({
    id: "port",
    input: { name: "Ravenhold", data: { description: "A drowned port", climate: "foggy", ghostKey: 7 } },
  });
});
