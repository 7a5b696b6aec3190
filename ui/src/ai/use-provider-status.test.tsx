import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { fakeCore, Failure, settingsRecord, type FakeCore } from "../test/fake-core";

let core: FakeCore;
vi.mock("../core/transport", async (original) => ({
  ...(await original<typeof import("../core/transport")>()),
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
}));

const { useProviderStatus, PROVIDER_STATUS_INTERVAL_MS } = await import("./use-provider-status");
const { resetAiCaches } = await import("./run-chat");

function Probe() {
  const { status, models } = useProviderStatus();
  return <span data-testid="status">{`${status}: ${models.join(", ")}`}</span>;
}
const shown = () => screen.getByTestId("status").textContent;

beforeEach(() => {
  vi.useFakeTimers();
  resetAiCaches();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

test("the status and the model list follow the server, check by check", async () => {
  let answer: unknown = '{"models":[{"name":"llama3.1:8b"},{"name":"phi3:mini"}]}';
  core = fakeCore({ get_settings: settingsRecord(), ai_proxy: () => answer });
  render(<Probe />);
  expect(shown()).toBe("checking: ");
  await act(async () => {});
  expect(shown()).toBe("connected: llama3.1:8b, phi3:mini");
  answer = new Failure("Connection failed: refused");
  await act(async () => vi.advanceTimersByTime(PROVIDER_STATUS_INTERVAL_MS));
  expect(shown()).toBe("disconnected: ");
  answer = '{"models":[]}';
  await act(async () => vi.advanceTimersByTime(PROVIDER_STATUS_INTERVAL_MS));
  expect(shown()).toBe("connected: ");
});

test("a failed settings read is disconnected without asking the server", async () => {
  core = fakeCore({ get_settings: new Failure("poisoned lock: another task failed inside"), ai_proxy: "{}" });
  render(<Probe />);
  await act(async () => {});
  expect(shown()).toBe("disconnected: ");
  expect(core.calls.some((c) => c.command === "ai_proxy")).toBe(false);
});
