// The page's one way to the core: named calls, channels and events. The same code runs in the
// desktop window and in the test host: calls are POSTs to "/__ipc/<name>" on the page's own origin;
// events and channel messages arrive through one dispatcher, fed either by the window (which calls
// `window.__tallowindDeliver`) or by a server-sent event stream at "/__events".

export type HostMessage =
  | { kind: "event"; event: string; payload: unknown }
  | { kind: "channel"; id: string; seq: number; message: unknown };

type Listener = (payload: unknown) => void;

const listeners = new Map<string, Set<Listener>>();
const channels = new Map<string, Channel<never>>();

/** A channel the page creates for one call; the core sends it messages while the call runs. */
export class Channel<T> {
  readonly id: string;
  onmessage: (message: T) => void;
  received = 0;
  private waiters: Array<{ count: number; resolve: () => void }> = [];

  constructor(onmessage: (message: T) => void = () => {}) {
    this.id = randomId();
    this.onmessage = onmessage;
    channels.set(this.id, this as Channel<never>);
  }

  /** Written into the call's arguments as the reference the core reads back. */
  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }

  deliver(message: T): void {
    this.received += 1;
    this.onmessage(message);
    this.waiters = this.waiters.filter((w) => {
      if (this.received >= w.count) w.resolve();
      return this.received < w.count;
    });
  }

  /** Resolves once `count` messages have been delivered. */
  drained(count: number): Promise<void> {
    if (this.received >= count) return Promise.resolve();
    return new Promise((resolve) => this.waiters.push({ count, resolve }));
  }

  close(): void {
    channels.delete(this.id);
  }
}

function randomId(): string {
  const bytes = new Uint8Array(8);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** The event by which the core asks the page to save what it holds before the application ends. */
export const FLUSH_EVENT = "flush-request";

type Flusher = () => Promise<void> | void;
const flushers = new Set<Flusher>();

/**
 * Registers work that must finish before the application ends (an autosave not yet sent). The
 * core waits at most 2 seconds for all of it. Returns the function that unregisters it.
 */
export function onFlush(flusher: Flusher): () => void {
  flushers.add(flusher);
  return () => flushers.delete(flusher);
}

/** Runs every registered flusher (before an exit or a restart); a failing one holds back no other. */
export async function flushPendingSaves(): Promise<void> {
  await Promise.allSettled([...flushers].map(async (f) => f()));
}

async function flushAll(): Promise<void> {
  await flushPendingSaves();
  await invoke("frame/flush_done").catch(() => undefined);
}

/** Hands one message from the core to its listeners or its channel. */
export function deliver(message: HostMessage): void {
  if (message.kind === "event") {
    if (message.event === FLUSH_EVENT) void flushAll();
    for (const listener of listeners.get(message.event) ?? []) listener(message.payload);
  } else {
    (channels.get(message.id) as Channel<unknown> | undefined)?.deliver(message.message);
  }
}

declare global {
  interface Window {
    __tallowindDeliver?: (message: HostMessage) => void;
    __tallowindNative?: boolean;
  }
}

let stream: Promise<void> | null = null;

// A page going away (a reload, a closed tab) may take a plain request it has just started with it,
// before the request has left. From the page's hide on, calls are marked keepalive, which the
// browser carries to the end without the page. It holds at most 64 KiB of such bodies at once, so a
// larger body, or one it refuses, goes as a plain request as before.
const KEEPALIVE_BODY_BYTES = 60 * 1024;
let leaving = false;

/** Opens the event stream once (test host only; the window pushes messages itself). */
function ensureStream(): Promise<void> {
  if (stream) return stream;
  window.__tallowindDeliver = deliver;
  // Captured, so it is known before the screens' own pagehide listeners send what they hold.
  window.addEventListener("pagehide", () => (leaving = true), { capture: true });
  window.addEventListener("pageshow", () => (leaving = false));
  if (window.__tallowindNative || typeof EventSource === "undefined") {
    stream = Promise.resolve();
    return stream;
  }
  stream = new Promise((resolve) => {
    const source = new EventSource("/__events");
    source.onmessage = (e) => deliver(JSON.parse(e.data) as HostMessage);
    source.onopen = () => resolve();
    source.onerror = () => resolve();
  });
  return stream;
}

function channelsIn(args: unknown, found: Channel<unknown>[] = []): Channel<unknown>[] {
  if (args instanceof Channel) found.push(args);
  else if (args && typeof args === "object") for (const v of Object.values(args)) channelsIn(v, found);
  return found;
}

/** Sends one call's body; keepalive while the page is going away and the body is small enough. */
async function post(url: string, body: string): Promise<Response> {
  const init: RequestInit = { method: "POST", headers: { "Content-Type": "application/json" }, body };
  if (leaving && new TextEncoder().encode(body).length <= KEEPALIVE_BODY_BYTES) {
    try {
      return await fetch(url, { ...init, keepalive: true });
    } catch {
      // Over the browser's allowance for such requests: sent as a plain one.
    }
  }
  return fetch(url, init);
}

/**
 * Calls a named command of the core. Resolves with its JSON answer (or raw bytes as an
 * ArrayBuffer) and rejects with the core's plain error text.
 */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  await ensureStream();
  const response = await post(`/__ipc/${encodeURIComponent(command)}`, JSON.stringify(args));
  if (!response.ok) throw await response.text();
  // Channel messages travel apart from the answer: wait until all that were sent have arrived.
  const sent = response.headers.get("X-Tallowind-Channel-Messages");
  if (sent) {
    const count = Number(sent);
    await Promise.all(channelsIn(args).map((c) => c.drained(count)));
  }
  const type = response.headers.get("Content-Type") ?? "";
  if (type.startsWith("application/octet-stream")) return (await response.arrayBuffer()) as T;
  return (await response.json()) as T;
}

/** Listens to a core event; returns the function that stops listening. */
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  await ensureStream();
  const set = listeners.get(event) ?? new Set<Listener>();
  set.add(handler as Listener);
  listeners.set(event, set);
  return () => set.delete(handler as Listener);
}
