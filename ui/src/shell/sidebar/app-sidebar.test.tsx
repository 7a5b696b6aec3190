// The sidebar's update dialog: the automatic check opens it without taking the focus from a field the
// writer types in; "check for updates" from the menu opens it as any dialog the writer asks for.
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { fakeCore, type FakeCore } from "../../test/fake-core";
import { installMatchMedia } from "../../test/match-media";
import { renderRouted } from "../../test/render-routed";

let core: FakeCore;
const menuListeners = new Set<(id: unknown) => void>();
vi.mock("../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  listen: (_event: string, handler: (id: unknown) => void) => {
    menuListeners.add(handler);
    return Promise.resolve(() => menuListeners.delete(handler));
  },
}));
const { AppSidebar, UPDATE_CHECK_DELAY_MS } = await import("./app-sidebar");

const offer = { version: "1.5.0", currentVersion: "1.4.30", date: null, body: null };

beforeEach(() => {
  // Only the sidebar's own timer is moved on; React's scheduling stays real.
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"], shouldAdvanceTime: true });
  installMatchMedia(false);
  vi.spyOn(console, "info").mockImplementation(() => {});
  core = fakeCore({ "frame/updater_check": offer, ai_proxy: { status: 200, body: "{}" } });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

test.each([
  {
    name: "the automatic check opens it: the text keeps the focus",
    open: () => act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS)),
    keeps: true,
  },
  {
    name: "the menu opens it: Download and Install takes the focus",
    open: () => act(async () => menuListeners.forEach((handler) => handler("check_updates"))),
    keeps: false,
  },
])("$name", async ({ open, keeps }) => {
  renderRouted(
    <>
      <textarea aria-label="Text" />
      <AppSidebar />
    </>,
  );
  const field = screen.getByRole("textbox", { name: "Text" });
  field.focus();
  await open();
  const install = await screen.findByRole("button", { name: "Download and Install v1.5.0" });
  // The dialog's own effects run once it is drawn.
  await act(async () => {});
  expect(document.activeElement).toBe(keeps ? field : install);
  if (keeps) {
    await act(async () => fireEvent.keyDown(field, { key: "Tab" }));
    expect(document.activeElement).toBe(install);
  }
});
