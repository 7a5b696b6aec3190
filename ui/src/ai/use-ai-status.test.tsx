import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { fakeCore, Failure, settingsRecord, type FakeCore } from "../test/fake-core";

let core: FakeCore;
vi.mock("../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));

const { useAiStatus, AI_STATUS_INTERVAL_MS } = await import("./use-ai-status");
const { clearSettingsCache } = await import("../core/settings-cache");

let renders = 0;
function Probe() {
  renders += 1;
  return <span data-testid="status">{useAiStatus()}</span>;
}
const shown = () => screen.getByTestId("status").textContent;

beforeEach(() => {
  vi.useFakeTimers();
  clearSettingsCache();
  renders = 0;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

test("checks at once, then every 15 seconds, each check drawing the status anew", async () => {
  core = fakeCore({ get_settings: settingsRecord({ ollamaUrl: "http://localhost:11434/" }), ai_proxy: '{"models":[]}' });
  render(<Probe />);
  expect(shown()).toBe("checking");
  await act(async () => {});
  expect(shown()).toBe("connected");
  expect(core.calls.find((c) => c.command === "ai_proxy")!.args).toEqual({
    url: "http://localhost:11434/api/tags",
    method: "GET",
    timeoutMs: 5000,
  });
  const before = renders;
  await act(async () => vi.advanceTimersByTime(AI_STATUS_INTERVAL_MS));
  expect(core.calls.filter((c) => c.command === "ai_proxy")).toHaveLength(2);
  expect(shown()).toBe("connected");
  expect(renders).toBeGreaterThan(before);
});

test.each([
  { name: "an answer that is not JSON", answers: { get_settings: settingsRecord(), ai_proxy: "<html>" } },
  { name: "a refused request", answers: { get_settings: settingsRecord(), ai_proxy: new Failure("Connection failed: x") } },
  { name: "a failed settings read", answers: { get_settings: new Failure("poisoned lock: another task failed inside") } },
])("$name reads disconnected", async ({ answers }) => {
  core = fakeCore(answers);
  render(<Probe />);
  await act(async () => {});
  expect(shown()).toBe("disconnected");
});

test("LM Studio is asked for its model list; an empty address means the provider's default", async () => {
  core = fakeCore({ get_settings: settingsRecord({ defaultAiProvider: "lmstudio", ollamaUrl: "" }), ai_proxy: "{}" });
  render(<Probe />);
  await act(async () => {});
  expect(core.calls.find((c) => c.command === "ai_proxy")!.args.url).toBe("http://localhost:1234/v1/models");
});

test("when the component goes away the poll stops and a late answer is dropped", async () => {
  let answer: (v: string) => void = () => {};
  core = fakeCore({ get_settings: settingsRecord(), ai_proxy: () => new Promise<string>((r) => (answer = r)) });
  const view = render(<Probe />);
  await act(async () => {});
  view.unmount();
  const count = renders;
  await act(async () => answer("{}"));
  await act(async () => vi.advanceTimersByTime(3 * AI_STATUS_INTERVAL_MS));
  expect(renders).toBe(count);
  expect(core.calls.filter((c) => c.command === "ai_proxy")).toHaveLength(1);
});
