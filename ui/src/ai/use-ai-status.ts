// The live status of the local model server: checked at once and then every 15 seconds, each
// using component with its own poll.
import { useEffect, useState } from "react";
import { checkProviderHealth, DEFAULT_PROVIDER_URL, providerKind, type ProviderKind } from "./ai-provider";
import { loadSettings } from "../core/settings-cache";

export type AiStatus = "checking" | "connected" | "disconnected";

export const AI_STATUS_INTERVAL_MS = 15_000;

let lastCheckedProvider: ProviderKind | null = null;

/** The provider of the settings the latest finished check read (null before any). */
export function lastCheckedProviderKind(): ProviderKind | null {
  return lastCheckedProvider;
}

/** One check: the settings, then the provider's model list; never rejects. */
export async function checkAiStatus(): Promise<Exclude<AiStatus, "checking">> {
  let settings;
  try {
    settings = await loadSettings();
  } catch {
    return "disconnected";
  }
  const kind = providerKind(settings);
  lastCheckedProvider = kind;
  // An empty address means the provider's default, as it does for the AI features.
  const { ok } = await checkProviderHealth(kind, settings.ollamaUrl || DEFAULT_PROVIDER_URL[kind]);
  return ok ? "connected" : "disconnected";
}

// Every finished check stores a new value, so the user is drawn again (and picks up a changed
// provider name) even when the status stays the same.
interface Reading {
  status: AiStatus;
}

/** The model-server status; the poll runs while the calling component is shown. */
export function useAiStatus(): AiStatus {
  const [reading, setReading] = useState<Reading>({ status: "checking" });
  useEffect(() => {
    let active = true;
    const run = () => {
      void checkAiStatus().then((status) => {
        if (active) setReading({ status });
      });
    };
    run();
    const timer = window.setInterval(run, AI_STATUS_INTERVAL_MS);
    return () => {
      active = false;
      window.clearInterval(timer);
    };
  }, []);
  return reading.status;
}
