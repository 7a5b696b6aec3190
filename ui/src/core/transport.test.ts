import { afterEach, describe, expect, it, vi } from "vitest";
import { Channel, deliver, invoke, listen, onFlush } from "./transport";

describe("host", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("writes a channel into the arguments as its reference and delivers its messages in order", async () => {
    const got: string[] = [];
    const channel = new Channel<string>((m) => got.push(m));
    expect(JSON.stringify({ onChunk: channel })).toBe(`{"onChunk":"__CHANNEL__:${channel.id}"}`);
    deliver({ kind: "channel", id: channel.id, seq: 1, message: "a" });
    deliver({ kind: "channel", id: "someone-else", seq: 1, message: "x" });
    deliver({ kind: "channel", id: channel.id, seq: 2, message: "b" });
    expect(got).toEqual(["a", "b"]);
    channel.close();
  });

  it("resolves a streaming call only after every message it sent has arrived", async () => {
    window.__tallowindNative = true; // no event stream in jsdom: messages are delivered by hand
    const channel = new Channel<string>();
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("null", { headers: { "X-Tallowind-Channel-Messages": "2", "Content-Type": "application/json" } })),
    );
    let settled = false;
    const call = invoke("ai_proxy_stream", { onChunk: channel }).then(() => (settled = true));
    deliver({ kind: "channel", id: channel.id, seq: 1, message: "one" });
    await new Promise((r) => setTimeout(r, 10));
    expect(settled).toBe(false);
    deliver({ kind: "channel", id: channel.id, seq: 2, message: "two" });
    await call;
    expect(channel.received).toBe(2);
  });

  it("rejects with the core's plain error text and returns bytes as a buffer", async () => {
    window.__tallowindNative = true;
    vi.stubGlobal("fetch", vi.fn(async () => new Response("Command x not found", { status: 400 })));
    await expect(invoke("x")).rejects.toBe("Command x not found");
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response(new Uint8Array([1, 2, 3]), { headers: { "Content-Type": "application/octet-stream" } })),
    );
    const data = await invoke<ArrayBuffer>("get_custom_font_data");
    expect(Array.from(new Uint8Array(data))).toEqual([1, 2, 3]);
  });

  it("hands events to their listeners until they stop listening", async () => {
    window.__tallowindNative = true;
    const seen: unknown[] = [];
    const stop = await listen("menu-action", (id) => seen.push(id));
    deliver({ kind: "event", event: "menu-action", payload: "settings" });
    stop();
    deliver({ kind: "event", event: "menu-action", payload: "about" });
    expect(seen).toEqual(["settings"]);
  });
});

describe("calls while the page goes away", () => {
  afterEach(() => {
    window.dispatchEvent(new Event("pageshow"));
    vi.unstubAllGlobals();
  });

  const keptAlive = (fetch: ReturnType<typeof vi.fn>) => fetch.mock.calls.map(([, init]) => (init as RequestInit).keepalive === true);

  it("are kept alive past the page once it is hidden, unless the body is over the browser's allowance", async () => {
    window.__tallowindNative = true;
    const fetch = vi.fn(async () => new Response("null", { headers: { "Content-Type": "application/json" } }));
    vi.stubGlobal("fetch", fetch);
    await invoke("update_character", { id: "c1", payload: { name: "Ada" } });
    window.dispatchEvent(new Event("pagehide"));
    await invoke("update_character", { id: "c1", payload: { name: "Ada" } });
    await invoke("update_chapter", { id: "n1", input: { content: "word ".repeat(20_000) } });
    window.dispatchEvent(new Event("pageshow"));
    await invoke("update_character", { id: "c1", payload: { name: "Ada" } });
    expect(keptAlive(fetch)).toEqual([false, true, false, false]);
  });

  it("go as plain requests when the browser refuses to keep them alive", async () => {
    window.__tallowindNative = true;
    const fetch = vi.fn(async (_url: string, init?: RequestInit) => {
      if (init?.keepalive) throw new TypeError("Failed to fetch");
      return new Response('"stored"', { headers: { "Content-Type": "application/json" } });
    });
    vi.stubGlobal("fetch", fetch);
    window.dispatchEvent(new Event("pagehide"));
    await expect(invoke("update_character", { id: "c1", payload: {} })).resolves.toBe("stored");
    expect(keptAlive(fetch)).toEqual([true, false]);
  });
});

describe("the exit flush", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("answers a flush request once every registered flush has finished", async () => {
    window.__tallowindNative = true;
    const order: string[] = [];
    const fetchMock = vi.fn(async (url: string) => {
      order.push(url);
      return new Response("null", { headers: { "Content-Type": "application/json" } });
    });
    vi.stubGlobal("fetch", fetchMock);
    let release!: () => void;
    const stop = onFlush(() => new Promise<void>((r) => (release = () => (order.push("saved"), r()))));
    const failing = onFlush(() => Promise.reject(new Error("disk full")));
    deliver({ kind: "event", event: "flush-request", payload: null });
    await new Promise((r) => setTimeout(r, 10));
    expect(order).toEqual([]);
    release();
    await vi.waitFor(() => expect(order).toEqual(["saved", "/__ipc/frame%2Fflush_done"]));
    stop();
    failing();
  });
});
