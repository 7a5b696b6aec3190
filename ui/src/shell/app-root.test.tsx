import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { notify } from "../components/notifications";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installMatchMedia } from "../test/match-media";
import { fakeCore, Failure, installFontSet, settingsRecord, type FakeCore } from "../test/fake-core";

let core: FakeCore;
vi.mock("../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  // The frame's menu subscription: no menu events in these tests.
  listen: () => Promise.resolve(() => {}),
  // The screen savers' quit flush: nothing waits in these tests.
  onFlush: () => () => undefined,
}));

const { AppRoot } = await import("./app-root");
const { resetMoveResultForTests } = await import("./use-move-import-result");
const { resetStartForTests } = await import("./start-sequence");
const { clearSettingsCache } = await import("../core/settings-cache");

// The dashboard's own lists, empty.
const emptyDashboard = { list_projects: [], list_quick_ideas: [] };

const moved = {
  ok: true,
  error: null,
  manifest: { projects: 1, chapters: 1, characters: 2 },
  backupFile: "tallowind.db.before-move-20260101",
};

beforeEach(() => {
  installMatchMedia(false);
  installFontSet();
  resetMoveResultForTests();
  resetStartForTests();
  clearSettingsCache();
  window.history.replaceState(null, "", "/");
});
afterEach(() => {
  // Notices live in one page-wide store: clear it so no test sees another's.
  notify.dismissAll();
  cleanup();
});

describe("AppRoot", () => {
  test("asks for the move result first, shows the loading screen, then the dashboard", async () => {
    core = fakeCore({ get_settings: settingsRecord(), list_custom_fonts: [], ...emptyDashboard });
    render(<AppRoot />);
    expect(screen.getByText("Loading...")).toBeTruthy();
    await screen.findByTestId("dashboard-page");
    // take_move_result is not there yet: it counts as no notice and the start goes on.
    expect(core.calls.map((c) => c.command).slice(0, 3)).toEqual(["take_move_result", "get_settings", "list_custom_fonts"]);
    // Then the dashboard asks for its two lists and the frame checks the model server.
    await waitFor(() =>
      expect(core.calls.map((c) => c.command).slice(3).sort()).toEqual(["ai_proxy", "list_projects", "list_quick_ideas"]),
    );
    expect(screen.queryByText(/Moved in/)).toBeNull();
  });

  test("a failed settings read shows the core's text and a Reload action", async () => {
    core = fakeCore({ take_move_result: null });
    render(<AppRoot />);
    expect(await screen.findByText("Command get_settings not found")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Reload" })).toBeTruthy();
    expect(screen.queryByText("Loading...")).toBeNull();
  });

  test("a move notice raised during loading shows once the interface is up, once per page load", async () => {
    let answerSettings!: () => void;
    core = fakeCore({
      take_move_result: moved,
      get_settings: () => new Promise((resolve) => (answerSettings = () => resolve(settingsRecord()))),
      list_custom_fonts: [],
      ...emptyDashboard,
    });
    const first = render(<AppRoot />);
    await act(async () => {});
    expect(screen.queryByText(/Moved in/)).toBeNull();
    await act(async () => answerSettings());
    expect(await screen.findByText("Moved in: 1 project, 1 chapter, 2 characters.")).toBeTruthy();
    expect(
      screen.getByText(
        "The projects that were here before are saved as tallowind.db.before-move-20260101 in Tallowind's data folder.",
      ),
    ).toBeTruthy();
    // A remount of the root neither asks again nor raises the notice twice.
    first.unmount();
    render(<AppRoot />);
    await screen.findByTestId("dashboard-page");
    expect(core.calls.filter((c) => c.command === "take_move_result")).toHaveLength(1);
    expect(screen.queryAllByText(/Moved in/).length).toBeLessThanOrEqual(1);
  });

  test("a failed move shows the error notice with the core's error text", async () => {
    core = fakeCore({
      take_move_result: { ok: false, error: "manifest unreadable", manifest: null, backupFile: null },
      get_settings: settingsRecord(),
      list_custom_fonts: [],
      ...emptyDashboard,
    });
    render(<AppRoot />);
    expect(await screen.findByText("The import didn't finish, so nothing on this computer changed.")).toBeTruthy();
    expect(screen.getByText("manifest unreadable")).toBeTruthy();
  });

  test("a failed take shows no notice and logs nothing", async () => {
    const error = vi.spyOn(console, "error");
    core = fakeCore({ take_move_result: new Failure("Failed to resolve app data dir: x"), get_settings: settingsRecord(), list_custom_fonts: [], ...emptyDashboard });
    render(<AppRoot />);
    await screen.findByTestId("dashboard-page");
    expect(screen.queryByText(/import/)).toBeNull();
    expect(error).not.toHaveBeenCalled();
  });

  test("an unknown path shows the not-found page in the frame; Back to Dashboard stays in the page", async () => {
    window.history.replaceState(null, "", "/legals/terms");
    core = fakeCore({ get_settings: settingsRecord(), list_custom_fonts: [], ...emptyDashboard });
    render(<AppRoot />);
    await screen.findByText("Page not found");
    expect(screen.getByTestId("app-frame")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Back to Dashboard" }));
    await screen.findByTestId("dashboard-page");
    expect(window.location.pathname).toBe("/");
  });
});
