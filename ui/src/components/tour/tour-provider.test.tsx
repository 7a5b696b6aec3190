import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { fakeCore, Failure, type FakeCore } from "../../test/fake-core";

let core: FakeCore;
vi.mock("../../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));
const { TourProvider, useTour } = await import("./tour-provider");

const steps = [
  { target: "one", title: "First", content: "the first" },
  { target: "missing", title: "Gone", content: "no anchor" },
  { target: "two", title: "Second", content: "the second" },
];

// The tour's start as a timer makes it, without touching the focus.
let startByItself: (tour: typeof steps) => void = () => {};
// A start the writer asked for from somewhere that keeps the focus (a menu).
let startAsked: (tour: typeof steps) => void = () => {};

function Screen() {
  const { startTour, isActive } = useTour();
  startByItself = (tour) => startTour(tour, { byItself: true });
  startAsked = (tour) => startTour(tour);
  return (
    <>
      <button type="button" data-tour="one" onClick={() => startTour(steps)}>
        start
      </button>
      <div data-tour="two">two</div>
      <input type="search" aria-label="Search" />
      <textarea aria-label="Notes" />
      <output data-testid="active">{String(isActive)}</output>
    </>
  );
}

let completed = 0;
function renderTour() {
  completed = 0;
  return render(
    <TourProvider onComplete={() => (completed += 1)}>
      <Screen />
    </TourProvider>,
  );
}

async function flushFrames() {
  await act(async () => {
    await new Promise((resolve) => requestAnimationFrame(() => resolve(null)));
  });
}

beforeEach(() => {
  core = fakeCore({ update_settings: {} });
});
afterEach(cleanup);

describe("a tour", () => {
  test("passes over a step without an anchor and stores completion when done", async () => {
    renderTour();
    const start = screen.getByText("start");
    start.focus();
    fireEvent.click(start);
    await flushFrames();
    expect(screen.getByText("1 of 3")).toBeTruthy();
    expect(start.classList.contains("tour-highlight")).toBe(true);
    expect(document.activeElement?.textContent).toBe("Next");
    fireEvent.click(screen.getByText("Next"));
    await flushFrames();
    expect(screen.getByText("3 of 3")).toBeTruthy();
    expect(start.classList.contains("tour-highlight")).toBe(false);
    await act(async () => fireEvent.click(screen.getByText("Done")));
    expect(screen.queryByTestId("tour-popover")).toBeNull();
    expect(core.calls).toEqual([{ command: "update_settings", args: { updates: { onboardingCompleted: true } } }]);
    expect(completed).toBe(1);
    expect(screen.getByTestId("active").textContent).toBe("false");
    // The focus goes back to where it was when the tour began.
    expect(document.activeElement).toBe(start);
  });

  test.each([
    ["Skip", () => fireEvent.click(screen.getByText("Skip"))],
    ["the close button", () => fireEvent.click(screen.getByLabelText("Close tour"))],
    ["the backdrop", () => fireEvent.click(screen.getByTestId("tour-backdrop"))],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["Escape pressed on a popover button", () => fireEvent.keyDown(screen.getByText("Next"), { key: "Escape" })],
  ])("%s finishes it like Done", async (_name, dismiss) => {
    renderTour();
    fireEvent.click(screen.getByText("start"));
    await flushFrames();
    await act(async () => dismiss());
    expect(screen.queryByTestId("tour-popover")).toBeNull();
    expect(core.calls.map((c) => c.command)).toEqual(["update_settings"]);
    expect(completed).toBe(1);
  });

  test("a failed store still ends the tour and calls back", async () => {
    core = fakeCore({ update_settings: new Failure("disk full") });
    renderTour();
    fireEvent.click(screen.getByText("start"));
    await flushFrames();
    await act(async () => fireEvent.click(screen.getByText("Skip")));
    expect(screen.queryByTestId("tour-popover")).toBeNull();
    expect(completed).toBe(1);
  });

  test("Tab wraps between the popover's buttons", async () => {
    renderTour();
    fireEvent.click(screen.getByText("start"));
    await flushFrames();
    const next = screen.getByText("Next");
    const close = screen.getByLabelText("Close tour");
    expect(document.activeElement).toBe(next);
    fireEvent.keyDown(window, { key: "Tab" });
    expect(document.activeElement).toBe(close);
    fireEvent.keyDown(window, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(next);
    screen.getByText("start").focus();
    fireEvent.keyDown(window, { key: "Tab" });
    expect(document.activeElement).toBe(close);
  });
});

describe("a tour that starts by itself while the writer types", () => {
  test.each([
    ["a search field", "searchbox", "Search"],
    ["a text area", "textbox", "Notes"],
  ])("leaves the focus in %s; Tab takes the writer in and the tour runs on", async (_name, role, label) => {
    renderTour();
    const field = screen.getByRole(role, { name: label });
    field.focus();
    act(() => startByItself(steps));
    await flushFrames();
    expect(screen.getByText("1 of 3")).toBeTruthy();
    expect(document.activeElement).toBe(field);
    // Typing goes on in the field; Tab turns to the tour.
    fireEvent.keyDown(field, { key: "Tab" });
    expect(document.activeElement).toBe(screen.getByLabelText("Close tour"));
    fireEvent.click(screen.getByText("Next"));
    await flushFrames();
    expect(screen.getByText("3 of 3")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByText("Done")));
    expect(completed).toBe(1);
    expect(document.activeElement).toBe(field);
  });

  test("a first step without an anchor passes on and still leaves the field its focus", async () => {
    renderTour();
    const field = screen.getByRole("textbox", { name: "Notes" });
    field.focus();
    act(() => startByItself([steps[1], steps[0], steps[2]]));
    await flushFrames();
    expect(screen.getByText("2 of 3")).toBeTruthy();
    expect(document.activeElement).toBe(field);
  });

  test.each([
    ["while the writer types in a field", "Notes"],
    ["with the focus on a button", "start"],
    ["with the focus on nothing", null],
  ])("%s it waits beside the page: no backdrop, Escape and clicks on the page leave it be, its buttons keep the focus off", async (_name, focused) => {
    renderTour();
    const field = screen.getByRole("textbox", { name: "Notes" });
    if (focused) (focused === "Notes" ? field : screen.getByText("start")).focus();
    else (document.activeElement as HTMLElement | null)?.blur();
    const before = document.activeElement;
    act(() => startByItself(steps));
    await flushFrames();
    expect(screen.getByText("1 of 3")).toBeTruthy();
    expect(document.activeElement).toBe(before);
    expect(screen.queryByTestId("tour-backdrop")).toBeNull();
    expect(screen.getByTestId("tour-popover").getAttribute("aria-modal")).toBe("false");
    // Escape meant for the page, and a click back into the text.
    fireEvent.keyDown(document.activeElement ?? window, { key: "Escape" });
    fireEvent.pointerDown(field);
    field.focus();
    expect(document.activeElement).toBe(field);
    expect(screen.getByText("1 of 3")).toBeTruthy();
    expect(completed).toBe(0);
    expect(core.calls).toEqual([]);
  });

  test.each([
    ["a click on it", () => fireEvent.pointerDown(screen.getByText("the first"))],
    ["Shift+Tab into it", () => fireEvent.keyDown(screen.getByRole("textbox", { name: "Notes" }), { key: "Tab", shiftKey: true })],
  ])("turned to by %s it is the usual step: backdrop, Tab inside, Escape ends it", async (_name, turn) => {
    renderTour();
    const field = screen.getByRole("textbox", { name: "Notes" });
    field.focus();
    act(() => startByItself(steps));
    await flushFrames();
    await act(async () => turn());
    await flushFrames();
    expect(screen.getByTestId("tour-backdrop")).toBeTruthy();
    const popover = screen.getByTestId("tour-popover");
    expect(popover.contains(document.activeElement)).toBe(true);
    // In by a click, Next takes the focus; by Shift+Tab, the last button is Next. Tab goes round.
    expect(document.activeElement).toBe(screen.getByText("Next"));
    fireEvent.keyDown(window, { key: "Tab" });
    expect(document.activeElement).toBe(screen.getByLabelText("Close tour"));
    await act(async () => fireEvent.keyDown(window, { key: "Escape" }));
    expect(screen.queryByTestId("tour-popover")).toBeNull();
    expect(completed).toBe(1);
  });

  test("a tour the writer starts is the usual step at once, whatever holds the focus", async () => {
    renderTour();
    screen.getByRole("textbox", { name: "Notes" }).focus();
    act(() => startAsked(steps));
    await flushFrames();
    expect(screen.getByTestId("tour-backdrop")).toBeTruthy();
    await act(async () => fireEvent.keyDown(window, { key: "Escape" }));
    expect(completed).toBe(1);
  });
});
