// The AI features' entry points: the chat calls, the provider clients and health, model profiles,
// the story context and the tolerant JSON reader.
export { AI_NOT_RUNNING_MESSAGE, AiTimeoutError, noAnswerNotice, toAiError } from "./ai-error";
export { extractJson, parseModelJson, type JsonKind } from "./json-extract";
export {
  buildModelProfile,
  clearModelProfileCache,
  computeChatContextBudget,
  estimateParametersBillion,
  getModelProfile,
  tierForParameters,
  type ModelProfile,
  type ModelTier,
} from "./model-profile";
export {
  checkAiHealth,
  createProvider,
  DEFAULT_PROVIDER_MODEL,
  DEFAULT_PROVIDER_URL,
  getActiveProvider,
  getProviderConfig,
  LmStudioProvider,
  normalizeProviderId,
  OllamaProvider,
  providerDisplayName,
  stripTrailingSlashes,
  type AiProvider,
  type ChatMessage,
  type ChatOptions,
  type HealthResult,
  type ProviderConfig,
  type ProviderId,
} from "./providers";
export { resetAiCaches, runChat, runChatStream, type AiRequestOptions } from "./run-chat";
export { buildStoryContext } from "./story-context";
export { useProviderStatus, type ProviderStatus } from "./use-provider-status";
