// Per-model limits: how large a context the model takes, how much it may write per request, how long
// a request may wait and how much story a prompt may carry. Made from the server's metadata where it
// has some, else from the model's name, and kept for five minutes per provider and model.
import { createProvider, providerConfigFrom } from "./providers";
import { readSettings } from "./proxy-call";

export type ModelTier = "small" | "medium" | "large" | "xlarge";

export interface ModelProfile {
  modelName: string;
  contextTokens: number;
  parametersBillion: number;
  maxOutputTokens: number;
  chapterWordTarget: [number, number];
  sceneWordTarget: [number, number];
  contextChapterCount: number;
  chatHistoryDepth: number;
  /** Characters the Chat tab's system prompt may take. */
  chatContextBudget: number;
  temperature: number;
  numCtx: number;
  timeoutMs: number;
  streamTimeoutMs: number;
  tier: ModelTier;
}

export const PROFILE_CACHE_TTL_MS = 300_000;
export const MIN_CONTEXT_TOKENS = 2048;
export const MAX_CONTEXT_TOKENS = 32768;

export interface TierSettings {
  outputCap: number;
  /** Share of the context the output may take, in percent (whole numbers keep the rounding exact). */
  outputPercent: number;
  chapterWordTarget: [number, number];
  sceneWordTarget: [number, number];
  contextChapterCount: number;
  chatHistoryDepth: number;
  temperature: number;
  timeoutMs: number;
  streamTimeoutMs: number;
}

export const TIERS: Readonly<Record<ModelTier, TierSettings>> = {
  small: {
    outputCap: 2048,
    outputPercent: 40,
    chapterWordTarget: [400, 800],
    sceneWordTarget: [200, 500],
    contextChapterCount: 1,
    chatHistoryDepth: 3,
    temperature: 0.7,
    timeoutMs: 120_000,
    streamTimeoutMs: 180_000,
  },
  medium: {
    outputCap: 4096,
    outputPercent: 35,
    chapterWordTarget: [800, 1200],
    sceneWordTarget: [400, 800],
    contextChapterCount: 2,
    chatHistoryDepth: 6,
    temperature: 0.8,
    timeoutMs: 180_000,
    streamTimeoutMs: 300_000,
  },
  large: {
    outputCap: 8192,
    outputPercent: 30,
    chapterWordTarget: [1000, 1800],
    sceneWordTarget: [500, 1000],
    contextChapterCount: 4,
    chatHistoryDepth: 10,
    temperature: 0.8,
    timeoutMs: 300_000,
    streamTimeoutMs: 600_000,
  },
  xlarge: {
    outputCap: 16384,
    outputPercent: 25,
    chapterWordTarget: [2500, 3500],
    sceneWordTarget: [1200, 2000],
    contextChapterCount: 6,
    chatHistoryDepth: 16,
    temperature: 0.8,
    timeoutMs: 600_000,
    streamTimeoutMs: 600_000,
  },
};

// Names that carry no size ("phi3:mini", "mixtral:8x7b"): the first entry the name contains wins.
const NAME_ESTIMATES: Array<[string[], number]> = [
  [["phi3", "phi-3"], 3.8],
  [["phi4", "phi-4"], 14],
  [["gemma2:2b", "gemma:2b"], 2],
  [["gemma"], 9],
  [["mistral-small"], 22],
  [["mistral"], 7],
  [["mixtral"], 46],
  [["llama3.2"], 3],
  [["llama3.1", "llama3"], 8],
  [["qwen"], 7],
  [["deepseek-coder"], 6.7],
  [["deepseek", "codellama"], 7],
  [["command-r"], 35],
  [["solar"], 10.7],
  [["yi"], 6],
];
const UNKNOWN_ESTIMATE = 7;

/** The parameter count in billions a model name suggests: "qwen2.5:14b-instruct" gives 14. */
export function estimateParametersBillion(modelName: string): number {
  const name = modelName.toLowerCase();
  const sized = /[:-](\d+(?:\.\d+)?)b/.exec(name);
  if (sized) return Number.parseFloat(sized[1]);
  for (const [needles, billions] of NAME_ESTIMATES) {
    if (needles.some((needle) => name.includes(needle))) return billions;
  }
  return UNKNOWN_ESTIMATE;
}

/** The smallest parameter count, in billions, of each tier. */
export const TIER_MIN_PARAMETERS: Readonly<Record<ModelTier, number>> = { small: 0, medium: 6, large: 13, xlarge: 30 };

export function tierForParameters(billions: number): ModelTier {
  if (billions >= TIER_MIN_PARAMETERS.xlarge) return "xlarge";
  if (billions >= TIER_MIN_PARAMETERS.large) return "large";
  if (billions >= TIER_MIN_PARAMETERS.medium) return "medium";
  return "small";
}

export function defaultContextTokens(billions: number): number {
  if (billions >= 30) return 32768;
  if (billions >= 6) return 8192;
  return 4096;
}

export function clampContextTokens(tokens: number): number {
  return Math.min(MAX_CONTEXT_TOKENS, Math.max(MIN_CONTEXT_TOKENS, Math.floor(tokens)));
}

/** Half of the tokens left beside the output, at 3.5 characters a token, within 2000..200000. */
export function computeChatContextBudget(contextTokens: number, maxOutputTokens: number): number {
  const budget = Math.floor((Math.max(0, contextTokens - maxOutputTokens) * 7) / 4);
  return Math.min(200_000, Math.max(2000, budget));
}

export function buildModelProfile(modelName: string, contextTokens: number, parametersBillion: number): ModelProfile {
  const context = clampContextTokens(contextTokens);
  const tier = tierForParameters(parametersBillion);
  const t = TIERS[tier];
  const maxOutputTokens = Math.min(t.outputCap, Math.floor((context * t.outputPercent) / 100));
  return {
    modelName,
    contextTokens: context,
    parametersBillion,
    maxOutputTokens,
    chapterWordTarget: [...t.chapterWordTarget],
    sceneWordTarget: [...t.sceneWordTarget],
    contextChapterCount: t.contextChapterCount,
    chatHistoryDepth: t.chatHistoryDepth,
    chatContextBudget: computeChatContextBudget(context, maxOutputTokens),
    temperature: t.temperature,
    numCtx: context,
    timeoutMs: t.timeoutMs,
    streamTimeoutMs: t.streamTimeoutMs,
    tier,
  };
}

/** The profile a name alone gives: the estimated size and its default context. */
export function profileFromModelName(modelName: string): ModelProfile {
  const billions = estimateParametersBillion(modelName);
  return buildModelProfile(modelName, defaultContextTokens(billions), billions);
}

const cache = new Map<string, { profile: ModelProfile; fetchedAt: number }>();

export function clearModelProfileCache(): void {
  cache.clear();
}

/**
 * The profile of the configured provider and model. Unreadable settings give the profile of the
 * name "unknown", which is not kept. Never rejects.
 */
export async function getModelProfile(): Promise<ModelProfile> {
  let settings;
  try {
    settings = await readSettings();
  } catch {
    return profileFromModelName("unknown");
  }
  const config = providerConfigFrom(settings);
  const key = `${config.id}:${config.model}`;
  const cached = cache.get(key);
  if (cached && Date.now() - cached.fetchedAt < PROFILE_CACHE_TTL_MS) return cached.profile;
  let profile: ModelProfile;
  try {
    const metadata = await createProvider(config).fetchModelMetadata(config.model, config.url);
    const billions = metadata.parametersBillion ?? estimateParametersBillion(config.model);
    const context = metadata.contextTokens ?? defaultContextTokens(billions);
    profile = buildModelProfile(config.model, context, billions);
  } catch {
    profile = profileFromModelName(config.model);
  }
  cache.set(key, { profile, fetchedAt: Date.now() });
  return profile;
}
