import { act, render } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { afterEach, describe, expect, test, vi } from "vitest";

type Listener = (payload: unknown) => void;
const listeners = new Set<Listener>();
let resolveListen: (() => void) | null = null;
let holdListen = false;
const unlistened = vi.fn();
vi.mock("../../core/transport", () => ({
  listen: (_event: string, handler: Listener) => {
    const subscribe = () => {
      listeners.add(handler);
      return () => {
        listeners.delete(handler);
        unlistened();
      };
    };
    if (!holdListen) return Promise.resolve(subscribe());
    return new Promise((resolve) => {
      resolveListen = () => resolve(subscribe());
    });
  },
  invoke: vi.fn(),
}));
vi.mock("../../components/notifications", () => ({ notify: { error: vi.fn() } }));

const { routeMenuAction, useMenuActions, MAIL_FAILED } = await import("./use-menu-actions");
const { NEW_PROJECT_REQUEST } = await import("../../pages/dashboard/new-project-request");
const { notify } = await import("../../components/notifications");

function deps() {
  return {
    navigate: vi.fn(),
    pathname: "/",
    handlers: { onNewProject: vi.fn(), onShortcuts: vi.fn(), onCheckUpdates: vi.fn() },
    reportProblem: vi.fn(() => Promise.resolve()),
    reportAiResponse: vi.fn((_where: string) => Promise.resolve()),
  };
}

describe("routeMenuAction", () => {
  test.each([
    { id: "new_project", check: (d: ReturnType<typeof deps>) => expect(d.handlers.onNewProject).toHaveBeenCalledOnce() },
    { id: "settings", check: (d: ReturnType<typeof deps>) => expect(d.navigate).toHaveBeenCalledWith("/settings") },
    { id: "about", check: (d: ReturnType<typeof deps>) => expect(d.navigate).toHaveBeenCalledWith("/settings") },
    { id: "user_guide", check: (d: ReturnType<typeof deps>) => expect(d.navigate).toHaveBeenCalledWith("/guide") },
    { id: "terms", check: (d: ReturnType<typeof deps>) => expect(d.navigate).toHaveBeenCalledWith("/legal/terms") },
    { id: "privacy", check: (d: ReturnType<typeof deps>) => expect(d.navigate).toHaveBeenCalledWith("/legal/privacy") },
    { id: "shortcuts", check: (d: ReturnType<typeof deps>) => expect(d.handlers.onShortcuts).toHaveBeenCalledOnce() },
    {
      id: "check_updates",
      check: (d: ReturnType<typeof deps>) => expect(d.handlers.onCheckUpdates).toHaveBeenCalledOnce(),
    },
    { id: "report_bug", check: (d: ReturnType<typeof deps>) => expect(d.reportProblem).toHaveBeenCalledOnce() },
    {
      id: "report_ai",
      check: (d: ReturnType<typeof deps>) =>
        expect(d.reportAiResponse).toHaveBeenCalledWith("Reported from the Help menu"),
    },
  ])("$id", ({ id, check }) => {
    const d = deps();
    routeMenuAction(id, d);
    check(d);
    // Exactly one effect per id.
    const effects =
      d.navigate.mock.calls.length +
      d.handlers.onNewProject.mock.calls.length +
      d.handlers.onShortcuts.mock.calls.length +
      d.handlers.onCheckUpdates.mock.calls.length +
      d.reportProblem.mock.calls.length +
      d.reportAiResponse.mock.calls.length;
    expect(effects).toBe(1);
  });

  test.each(["quit", "Settings", "constructor", "__proto__", "", 42, null, { id: "settings" }])(
    "ignores %j",
    (id) => {
      const d = deps();
      routeMenuAction(id, d);
      expect(d.navigate).not.toHaveBeenCalled();
      expect(Object.values(d.handlers).every((h) => h.mock.calls.length === 0)).toBe(true);
    },
  );

  test.each([
    { pathname: "/project/p1", replace: false },
    { pathname: "/settings", replace: false },
    { pathname: "/", replace: true },
  ])("new_project without a handler of the frame asks the dashboard for its dialog, from $pathname", ({ pathname, replace }) => {
    const { onShortcuts, onCheckUpdates } = deps().handlers;
    const d = { ...deps(), pathname, handlers: { onShortcuts, onCheckUpdates } };
    routeMenuAction("new_project", d);
    expect(d.navigate).toHaveBeenCalledExactlyOnceWith("/", { state: NEW_PROJECT_REQUEST, replace });
  });

  test("handlers the frame does not give are skipped", () => {
    const d = { ...deps(), handlers: {} };
    expect(() => routeMenuAction("shortcuts", d)).not.toThrow();
  });

  test("a report that cannot open the mail program says so", async () => {
    const d = deps();
    d.reportProblem.mockImplementation(() => Promise.reject("Not allowed to open url mailto:x"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    routeMenuAction("report_bug", d);
    await vi.waitFor(() => expect(notify.error).toHaveBeenCalledWith(MAIL_FAILED));
  });
});

describe("useMenuActions", () => {
  afterEach(() => {
    listeners.clear();
    holdListen = false;
    unlistened.mockClear();
  });

  function Probe({ onShortcuts }: { onShortcuts: () => void }) {
    useMenuActions({ onShortcuts });
    return null;
  }

  test("routes events while shown and stops when gone", async () => {
    const onShortcuts = vi.fn();
    const view = render(
      <MemoryRouter>
        <Probe onShortcuts={onShortcuts} />
      </MemoryRouter>,
    );
    await vi.waitFor(() => expect(listeners.size).toBe(1));
    act(() => listeners.forEach((l) => l("shortcuts")));
    expect(onShortcuts).toHaveBeenCalledOnce();
    view.unmount();
    expect(unlistened).toHaveBeenCalledOnce();
    expect(listeners.size).toBe(0);
  });

  test("a subscription that arrives after the frame has gone is ended at once", async () => {
    holdListen = true;
    const view = render(
      <MemoryRouter>
        <Probe onShortcuts={vi.fn()} />
      </MemoryRouter>,
    );
    view.unmount();
    await vi.waitFor(() => expect(resolveListen).not.toBeNull());
    resolveListen!();
    await vi.waitFor(() => expect(unlistened).toHaveBeenCalledOnce());
    expect(listeners.size).toBe(0);
  });
});
