// The chosen AI provider as the settings name it, and one health check of its server through the
// core's proxy. (A minimal form: the full provider client, with model profiles, comes with the AI
// features and keeps these names.)
import { callCommand } from "../core/commands";
import type { Settings } from "../core/records/settings";
import { loadSettings } from "../core/settings-cache";

export type ProviderKind = "ollama" | "lmstudio";

export interface ProviderConfig {
  kind: ProviderKind;
  url: string;
  model: string;
}

export const DEFAULT_PROVIDER_URL: Record<ProviderKind, string> = {
  ollama: "http://localhost:11434",
  lmstudio: "http://localhost:1234",
};

export const DEFAULT_PROVIDER_MODEL: Record<ProviderKind, string> = {
  ollama: "llama3.1:8b",
  lmstudio: "",
};

const DISPLAY_NAME: Record<ProviderKind, string> = { ollama: "Ollama", lmstudio: "LM Studio" };

/** "lmstudio" picks LM Studio; any other stored value, or none, means Ollama. */
export function providerKind(settings: Pick<Settings, "defaultAiProvider"> | null | undefined): ProviderKind {
  return settings?.defaultAiProvider === "lmstudio" ? "lmstudio" : "ollama";
}

export function providerDisplayName(kind: ProviderKind): string {
  return DISPLAY_NAME[kind];
}

/** The provider, its address and its model from the settings (defaults for empty values). */
export function providerConfigFrom(settings: Settings): ProviderConfig {
  const kind = providerKind(settings);
  return {
    kind,
    url: settings.ollamaUrl || DEFAULT_PROVIDER_URL[kind],
    model: settings.ollamaModel || DEFAULT_PROVIDER_MODEL[kind],
  };
}

/** The provider configuration of the cached settings, reading them once when none are cached. */
export async function currentProviderConfig(): Promise<ProviderConfig> {
  return providerConfigFrom(await loadSettings());
}

const HEALTH_PATH: Record<ProviderKind, string> = { ollama: "/api/tags", lmstudio: "/v1/models" };

/**
 * One health check: a GET of the provider's model list through `ai_proxy` with a 5-second time-out.
 * Ok when the request succeeds and its body parses as JSON. Never rejects.
 */
export async function checkProviderHealth(kind: ProviderKind, url: string): Promise<{ ok: boolean }> {
  try {
    const body = await callCommand("ai_proxy", {
      url: url.replace(/\/+$/, "") + HEALTH_PATH[kind],
      method: "GET",
      timeoutMs: 5000,
    });
    JSON.parse(body);
    return { ok: true };
  } catch {
    return { ok: false };
  }
}
