// The two ways every AI feature asks the model: `runChat` (one answer, whole) and `runChatStream`
// (the answer as it grows). The feature passes its messages and what it cares about; the rest comes
// from the user's overrides in the settings and from the model profile, in that order.
import { toAiError } from "./ai-error";
import { clearModelProfileCache, getModelProfile, type ModelProfile } from "./model-profile";
import { getActiveProvider, type ChatMessage, type ChatOptions } from "./providers";
import { forgetSettings, readSettings, type Settings } from "./proxy-call";
import type { OnUpdate } from "./stream-readers";

/** What a feature may fix for its request; a value it passes, 0 included, always wins. */
export interface AiRequestOptions {
  temperature?: number | null;
  topP?: number | null;
  maxTokens?: number | null;
  /** Ask for a JSON answer (one-shot requests only). */
  jsonFormat?: boolean | null;
  /** A JSON Schema the answer must follow (one-shot requests only; Ollama only). */
  jsonSchema?: Record<string, unknown> | null;
  timeoutMs?: number | null;
}

/** The user's overrides from the settings; each absent when not set. */
export interface AiOverrides {
  timeoutMs?: number;
  temperature?: number;
  topP?: number;
}

const positive = (value: unknown): value is number => typeof value === "number" && value > 0;

export function overridesFrom(
  settings: Pick<Settings, "aiTimeoutSeconds" | "aiTemperatureOverride" | "aiTopP">,
): AiOverrides {
  return {
    timeoutMs: positive(settings.aiTimeoutSeconds) ? settings.aiTimeoutSeconds * 1000 : undefined,
    temperature: positive(settings.aiTemperatureOverride) ? settings.aiTemperatureOverride : undefined,
    topP: positive(settings.aiTopP) ? settings.aiTopP : undefined,
  };
}

/** The overrides of the cached settings; none when they cannot be read. */
async function readOverrides(): Promise<AiOverrides> {
  try {
    return overridesFrom(await readSettings());
  } catch {
    return {};
  }
}

/**
 * The options a client receives: the feature's value, else the user's override, else the profile's.
 * The time-out is the exception: a writer who set a longer one than the feature's is waited for, so
 * a slow model is never cut off before the time the writer asked for. A stream never asks for JSON
 * and waits for the profile's streaming time-out.
 */
export function fillChatOptions(
  options: AiRequestOptions,
  profile: ModelProfile,
  overrides: AiOverrides,
  mode: "oneShot" | "stream",
): ChatOptions {
  const filled: ChatOptions = {
    temperature: options.temperature ?? overrides.temperature ?? profile.temperature,
    maxTokens: options.maxTokens ?? profile.maxOutputTokens,
    timeoutMs:
      options.timeoutMs != null && overrides.timeoutMs !== undefined
        ? Math.max(options.timeoutMs, overrides.timeoutMs)
        : (options.timeoutMs ?? overrides.timeoutMs ?? (mode === "stream" ? profile.streamTimeoutMs : profile.timeoutMs)),
    numCtx: profile.numCtx,
  };
  const topP = options.topP ?? overrides.topP;
  if (topP !== undefined) filled.topP = topP;
  if (mode === "oneShot") {
    filled.jsonFormat = options.jsonFormat ?? false;
    if (options.jsonSchema) filled.jsonSchema = options.jsonSchema;
  }
  return filled;
}

async function prepare(options: AiRequestOptions, mode: "oneShot" | "stream") {
  // A failure here (unreadable settings) reaches the feature as it is.
  const provider = await getActiveProvider();
  const profile = await getModelProfile();
  const overrides = await readOverrides();
  return { provider, chatOptions: fillChatOptions(options, profile, overrides, mode) };
}

/** One answer, returned whole. */
export async function runChat(messages: ChatMessage[], options: AiRequestOptions = {}): Promise<string> {
  const { provider, chatOptions } = await prepare(options, "oneShot");
  try {
    return await provider.callChat(messages, chatOptions);
  } catch (failure) {
    throw toAiError(failure);
  }
}

/** The answer as it grows: `onUpdate` receives the whole text so far; resolves with all of it. */
export async function runChatStream(
  messages: ChatMessage[],
  onUpdate: OnUpdate,
  options: AiRequestOptions = {},
): Promise<string> {
  const { provider, chatOptions } = await prepare(options, "stream");
  try {
    return await provider.callChatStream(messages, onUpdate, chatOptions);
  } catch (failure) {
    throw toAiError(failure);
  }
}

/** Forgets the cached settings and profiles, so a changed provider, address or model counts at once. */
export function resetAiCaches(): void {
  forgetSettings();
  clearModelProfileCache();
}
