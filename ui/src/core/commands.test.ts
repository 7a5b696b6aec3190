import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("./transport", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

const { callCommand } = await import("./commands");
const { clearSettingsCache, loadSettings, peekSettings, setCachedSettings } = await import("./settings-cache");
type Settings = import("./records/settings").Settings;

const record = (ollamaModel: string) => ({ ollamaModel }) as unknown as Settings;

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe("command-call layer", () => {
  beforeEach(() => {
    invoke.mockReset();
    clearSettingsCache();
  });

  it("sends an empty argument object when none is given and passes rejections on unchanged", async () => {
    invoke.mockResolvedValueOnce([]);
    await callCommand("list_projects");
    expect(invoke).toHaveBeenCalledWith("list_projects", {});
    invoke.mockRejectedValueOnce("Command nope not found");
    // @ts-expect-error an unknown name fails the type check, yet still reaches the core, which answers it
    await expect(callCommand("nope")).rejects.toBe("Command nope not found");
  });

  it("shares one read among simultaneous callers", async () => {
    const read = deferred<Settings>();
    invoke.mockReturnValueOnce(read.promise);
    const all = Promise.all([loadSettings(), loadSettings(), loadSettings()]);
    read.resolve(record("a"));
    const [x, y, z] = await all;
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(x).toBe(y);
    expect(y).toBe(z);
    expect(peekSettings()).toBe(x);
  });

  it("caches nothing after a failed read and asks again next time", async () => {
    invoke.mockRejectedValueOnce("database is locked");
    await expect(loadSettings()).rejects.toBe("database is locked");
    expect(peekSettings()).toBeNull();
    invoke.mockResolvedValueOnce(record("b"));
    await expect(loadSettings()).resolves.toEqual(record("b"));
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it("does not refill the cache with a read that was under way when it was cleared", async () => {
    const stale = deferred<Settings>();
    invoke.mockReturnValueOnce(stale.promise);
    const first = loadSettings();
    clearSettingsCache(); // a save happened
    stale.resolve(record("old"));
    await first;
    expect(peekSettings()).toBeNull();
    invoke.mockResolvedValueOnce(record("new"));
    await expect(loadSettings()).resolves.toEqual(record("new"));
  });

  it("peeks without sending and returns what was stored", () => {
    expect(peekSettings()).toBeNull();
    setCachedSettings(record("c"));
    expect(peekSettings()).toEqual(record("c"));
    expect(invoke).not.toHaveBeenCalled();
  });
});
