// The app frame's live status of the model server: checked at once and then every 15 seconds while
// the calling component is shown, each caller with its own poll.
import { useEffect, useState } from "react";
import { checkAiHealth, normalizeProviderId, type ProviderId } from "./providers";
import { readSettings } from "./proxy-call";

export type ProviderStatusValue = "checking" | "connected" | "disconnected";

export interface ProviderStatus {
  status: ProviderStatusValue;
  /** The server's model names (none unless connected). */
  models: string[];
}

export const PROVIDER_STATUS_INTERVAL_MS = 15_000;

const DISCONNECTED: ProviderStatus = { status: "disconnected", models: [] };

let lastCheckedProvider: ProviderId | null = null;

/** The provider of the settings the latest finished check read (null before any). */
export function lastCheckedProviderKind(): ProviderId | null {
  return lastCheckedProvider;
}

/** One check of the configured provider at the settings' address; never rejects. */
export async function checkProviderStatus(): Promise<ProviderStatus> {
  let settings;
  try {
    settings = await readSettings();
  } catch {
    return DISCONNECTED;
  }
  lastCheckedProvider = normalizeProviderId(settings.defaultAiProvider);
  // An empty address is checked at the provider's default, where the AI features send their
  // requests too, so the status never contradicts what a request would meet.
  const { ok, models } = await checkAiHealth(settings.ollamaUrl || undefined);
  return ok ? { status: "connected", models } : DISCONNECTED;
}

/**
 * The status and the model list. Every finished check stores a new value, also an equal one, so
 * the caller is drawn again about every 15 seconds (and picks up a changed provider name).
 */
export function useProviderStatus(): ProviderStatus {
  const [reading, setReading] = useState<ProviderStatus>({ status: "checking", models: [] });
  useEffect(() => {
    let active = true;
    const run = () => {
      void checkProviderStatus().then((next) => {
        if (active) setReading({ ...next });
      });
    };
    run();
    const timer = window.setInterval(run, PROVIDER_STATUS_INTERVAL_MS);
    return () => {
      active = false;
      window.clearInterval(timer);
    };
  }, []);
  return reading;
}
