// The AI clients' one way to the core: the two proxy commands, the settings cache and the channel
// that carries streamed text. Nothing else in this folder imports the call layer.
import { callCommand, Channel } from "../core/commands";
import type { Settings } from "../core/records/settings";
import { clearSettingsCache, loadSettings } from "../core/settings-cache";

export type { Settings };
export { Channel };

/** What `ai_proxy` and `ai_proxy_stream` take (the stream always POSTs its body). */
export interface AiProxyRequest {
  url: string;
  method?: "GET" | "POST";
  body?: string;
  timeoutMs?: number;
}

/** One request; resolves with the answer's body as text, rejects with the core's plain text. */
export function aiProxy(request: AiProxyRequest): Promise<string> {
  return callCommand("ai_proxy", { ...request, method: request.method ?? "GET" });
}

/**
 * One streamed POST: every piece of the answer arrives as a message on `onChunk`; resolves once the
 * answer has ended and every message has been handed over.
 */
export async function aiProxyStream(
  request: { url: string; body: string; timeoutMs?: number },
  onChunk: (text: string) => void,
): Promise<void> {
  const channel = new Channel<string>(onChunk);
  try {
    await callCommand("ai_proxy_stream", { ...request, onChunk: channel });
  } finally {
    channel.close();
  }
}

/** The cached settings row (read once from the core when none is cached). */
export const readSettings = loadSettings;

/** Forgets the cached settings row, so the next read asks the core. */
export const forgetSettings = clearSettingsCache;
