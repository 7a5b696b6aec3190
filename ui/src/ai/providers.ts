// The two model-server clients, one shape for both: an Ollama server and an LM Studio server. Every
// request goes through the core's proxy; the clients hold no state beyond their address and model.
import { aiProxy, aiProxyStream, readSettings, type Settings } from "./proxy-call";
import { createLmStudioStreamReader, createOllamaStreamReader, serverErrorOf, type OnUpdate } from "./stream-readers";

export type ProviderId = "ollama" | "lmstudio";

export interface ProviderConfig {
  id: ProviderId;
  url: string;
  model: string;
}

export interface ChatMessage {
  role: "system" | "user" | "assistant";
  content: string;
}

/** What a client receives for one chat request; `runChat` fills it in. */
export interface ChatOptions {
  temperature: number;
  topP?: number;
  maxTokens: number;
  jsonFormat?: boolean;
  jsonSchema?: Record<string, unknown>;
  timeoutMs: number;
  numCtx: number;
}

export interface HealthResult {
  ok: boolean;
  models: string[];
}

export interface ModelMetadata {
  contextTokens: number | null;
  parametersBillion: number | null;
}

export interface AiProvider {
  readonly id: ProviderId;
  readonly url: string;
  readonly model: string;
  callChat(messages: ChatMessage[], options: ChatOptions): Promise<string>;
  callChatStream(messages: ChatMessage[], onUpdate: OnUpdate, options: ChatOptions): Promise<string>;
  /** Never rejects: a failure reads `ok` false with no models. */
  checkHealth(address?: string): Promise<HealthResult>;
  /** Never rejects: a failure reads both values null. */
  fetchModelMetadata(modelName: string, address: string): Promise<ModelMetadata>;
}

export const DEFAULT_PROVIDER_URL: Record<ProviderId, string> = {
  ollama: "http://localhost:11434",
  lmstudio: "http://localhost:1234",
};

export const DEFAULT_PROVIDER_MODEL: Record<ProviderId, string> = {
  ollama: "llama3.1:8b",
  lmstudio: "",
};

const DISPLAY_NAME: Record<ProviderId, string> = { ollama: "Ollama", lmstudio: "LM Studio" };

const HEALTH_TIMEOUT_MS = 5000;
const METADATA_TIMEOUT_MS = 5000;
const INVALID_JSON_SHOWN_CHARS = 200;

/** "lmstudio" stays "lmstudio"; every other value, null and unknown texts included, is "ollama". */
export function normalizeProviderId(value: unknown): ProviderId {
  return value === "lmstudio" ? "lmstudio" : "ollama";
}

/** "Ollama" or "LM Studio". */
export function providerDisplayName(id: ProviderId): string {
  return DISPLAY_NAME[id];
}

/** The provider, address and model of a settings row (each kind's defaults for empty values). */
export function providerConfigFrom(settings: Pick<Settings, "defaultAiProvider" | "ollamaUrl" | "ollamaModel">): ProviderConfig {
  const id = normalizeProviderId(settings.defaultAiProvider);
  return {
    id,
    url: settings.ollamaUrl || DEFAULT_PROVIDER_URL[id],
    model: settings.ollamaModel || DEFAULT_PROVIDER_MODEL[id],
  };
}

/** The configured provider; rejects when the settings cannot be read. */
export async function getProviderConfig(): Promise<ProviderConfig> {
  return providerConfigFrom(await readSettings());
}

export function createProvider(config: ProviderConfig): AiProvider {
  return config.id === "lmstudio" ? new LmStudioProvider(config) : new OllamaProvider(config);
}

export async function getActiveProvider(): Promise<AiProvider> {
  return createProvider(await getProviderConfig());
}

/**
 * The configured provider's health at `address` (or its own address). When the settings cannot be
 * read, an Ollama client checks the given address or Ollama's default one. Never rejects.
 */
export async function checkAiHealth(address?: string): Promise<HealthResult> {
  let provider: AiProvider;
  try {
    provider = await getActiveProvider();
  } catch {
    const url = address ?? DEFAULT_PROVIDER_URL.ollama;
    provider = new OllamaProvider({ url, model: DEFAULT_PROVIDER_MODEL.ollama });
  }
  return provider.checkHealth(address);
}

/** The address without trailing slashes, so "http://host:1/" + "/api/chat" has one slash. */
export function stripTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, "");
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function invalidJsonError(providerName: string, body: string): Error {
  const start = Array.from(body).slice(0, INVALID_JSON_SHOWN_CHARS).join("");
  return new Error(`${providerName} returned invalid JSON. Response starts with: "${start}"`);
}

/** Parses a one-shot answer, failing with the provider's invalid-JSON text. */
function parseAnswer(providerName: string, body: unknown): unknown {
  const text = typeof body === "string" ? body : String(body);
  try {
    return JSON.parse(text);
  } catch {
    throw invalidJsonError(providerName, text);
  }
}

/**
 * The content of a one-shot answer, or an empty text when it has none; an answer without content
 * that carries an error object (a server answering 200 with {"error":"model not loaded"}) fails
 * with the server's error text.
 */
function contentOf(answer: unknown, content: unknown): string {
  if (typeof content === "string") return content;
  const serverError = serverErrorOf(answer);
  if (serverError !== null) throw new Error(serverError);
  return "";
}

/** A GET of the model list; `ok` when the body parses as JSON. */
async function listModels(url: string, pick: (answer: unknown) => unknown[]): Promise<HealthResult> {
  try {
    const answer: unknown = JSON.parse(await aiProxy({ url, method: "GET", timeoutMs: HEALTH_TIMEOUT_MS }));
    const models = pick(answer).filter((name): name is string => typeof name === "string");
    return { ok: true, models };
  } catch {
    return { ok: false, models: [] };
  }
}

/** The entries of `answer[key]` when that is a list, else none. */
function entriesOf(answer: unknown, key: string): unknown[] {
  const list = isRecord(answer) ? answer[key] : undefined;
  return Array.isArray(list) ? list : [];
}

const fieldOf = (entry: unknown, key: string): unknown => (isRecord(entry) ? entry[key] : undefined);

export class OllamaProvider implements AiProvider {
  readonly id = "ollama" as const;
  readonly url: string;
  readonly model: string;

  constructor({ url, model }: { url: string; model: string }) {
    this.url = url;
    this.model = model;
  }

  /** The request body of a chat; a stream never asks for a format. */
  chatBody(messages: ChatMessage[], options: ChatOptions, stream: boolean): Record<string, unknown> {
    const sampling: Record<string, unknown> = { temperature: options.temperature, num_predict: options.maxTokens };
    if (typeof options.topP === "number") sampling.top_p = options.topP;
    if (typeof options.numCtx === "number") sampling.num_ctx = options.numCtx;
    const body: Record<string, unknown> = { model: this.model, messages, stream, options: sampling };
    if (!stream) {
      if (options.jsonSchema) body.format = options.jsonSchema;
      else if (options.jsonFormat) body.format = "json";
    }
    return body;
  }

  async callChat(messages: ChatMessage[], options: ChatOptions): Promise<string> {
    const answer = await aiProxy({
      url: stripTrailingSlashes(this.url) + "/api/chat",
      method: "POST",
      body: JSON.stringify(this.chatBody(messages, options, false)),
      timeoutMs: options.timeoutMs,
    });
    const parsed = parseAnswer("Ollama", answer);
    return contentOf(parsed, fieldOf(fieldOf(parsed, "message"), "content"));
  }

  async callChatStream(messages: ChatMessage[], onUpdate: OnUpdate, options: ChatOptions): Promise<string> {
    const reader = createOllamaStreamReader(onUpdate);
    await aiProxyStream(
      {
        url: stripTrailingSlashes(this.url) + "/api/chat",
        body: JSON.stringify(this.chatBody(messages, options, true)),
        timeoutMs: options.timeoutMs,
      },
      (message) => reader.push(message),
    );
    return reader.finish();
  }

  checkHealth(address?: string): Promise<HealthResult> {
    const base = stripTrailingSlashes(address ?? this.url);
    return listModels(base + "/api/tags", (answer) => entriesOf(answer, "models").map((m) => fieldOf(m, "name")));
  }

  async fetchModelMetadata(modelName: string, address: string): Promise<ModelMetadata> {
    try {
      const answer: unknown = JSON.parse(
        await aiProxy({
          url: stripTrailingSlashes(address) + "/api/show",
          method: "POST",
          body: JSON.stringify({ name: modelName }),
          timeoutMs: METADATA_TIMEOUT_MS,
        }),
      );
      return { contextTokens: contextTokensOf(answer), parametersBillion: parametersBillionOf(answer) };
    } catch {
      return { contextTokens: null, parametersBillion: null };
    }
  }
}

/** The context window of an `/api/show` answer: `model_info`, else `num_ctx` in `parameters`. */
export function contextTokensOf(answer: unknown): number | null {
  const info = fieldOf(answer, "model_info");
  if (isRecord(info)) {
    for (const [key, value] of Object.entries(info)) {
      if (!key.includes("context_length") && !key.includes("context_window")) continue;
      const tokens = typeof value === "number" || typeof value === "string" ? Number(value) : NaN;
      if (Number.isFinite(tokens) && tokens > 0) return Math.floor(tokens);
    }
  }
  const parameters = fieldOf(answer, "parameters");
  const match = typeof parameters === "string" ? /num_ctx\s+(\d+)/.exec(parameters) : null;
  return match ? Number.parseInt(match[1], 10) : null;
}

/** The parameter count in billions of an `/api/show` answer ("8.0B" gives 8). */
export function parametersBillionOf(answer: unknown): number | null {
  const size = fieldOf(fieldOf(answer, "details"), "parameter_size");
  const match = typeof size === "string" ? /(\d+(?:\.\d+)?)\s*[Bb]/.exec(size) : null;
  return match ? Number.parseFloat(match[1]) : null;
}

export class LmStudioProvider implements AiProvider {
  readonly id = "lmstudio" as const;
  readonly url: string;
  readonly model: string;

  constructor({ url, model }: { url: string; model: string }) {
    this.url = url;
    this.model = model;
  }

  /** The request body of a chat; LM Studio gets no context size and no format. */
  chatBody(messages: ChatMessage[], options: ChatOptions, stream: boolean): Record<string, unknown> {
    const body: Record<string, unknown> = {
      model: this.model,
      messages,
      stream,
      temperature: options.temperature,
      max_tokens: options.maxTokens,
    };
    if (typeof options.topP === "number") body.top_p = options.topP;
    return body;
  }

  async callChat(messages: ChatMessage[], options: ChatOptions): Promise<string> {
    const answer = await aiProxy({
      url: stripTrailingSlashes(this.url) + "/v1/chat/completions",
      method: "POST",
      body: JSON.stringify(this.chatBody(messages, options, false)),
      timeoutMs: options.timeoutMs,
    });
    const parsed = parseAnswer("LM Studio", answer);
    return contentOf(parsed, fieldOf(fieldOf(entriesOf(parsed, "choices")[0], "message"), "content"));
  }

  async callChatStream(messages: ChatMessage[], onUpdate: OnUpdate, options: ChatOptions): Promise<string> {
    const reader = createLmStudioStreamReader(onUpdate);
    await aiProxyStream(
      {
        url: stripTrailingSlashes(this.url) + "/v1/chat/completions",
        body: JSON.stringify(this.chatBody(messages, options, true)),
        timeoutMs: options.timeoutMs,
      },
      (message) => reader.push(message),
    );
    return reader.finish();
  }

  checkHealth(address?: string): Promise<HealthResult> {
    const base = stripTrailingSlashes(address ?? this.url);
    return listModels(base + "/v1/models", (answer) => entriesOf(answer, "data").map((m) => fieldOf(m, "id")));
  }

  async fetchModelMetadata(): Promise<ModelMetadata> {
    return { contextTokens: null, parametersBillion: null };
  }
}
