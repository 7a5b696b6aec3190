import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Settings } from "../core/records/settings";
import type { Channel } from "../core/transport";
import { fakeCore, Failure, settingsRecord, type FakeCore } from "../test/fake-core";

let core: FakeCore;
vi.mock("../core/transport", async (original) => ({
  ...(await original<typeof import("../core/transport")>()),
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
}));

const { runChat, runChatStream, resetAiCaches } = await import("./run-chat");
const { checkAiHealth, createProvider, getProviderConfig, normalizeProviderId } = await import("./providers");
const { AI_NOT_RUNNING_MESSAGE } = await import("./ai-error");

const messages = [
  { role: "system" as const, content: "You help." },
  { role: "user" as const, content: "Hi" },
];

// An Ollama server reporting an 8-billion model without a context (a medium profile: temperature
// 0.8, 2867 output tokens, context 8192, time-outs 180000 and 300000).
const showAnswer = JSON.stringify({ details: { parameter_size: "8.0B" }, model_info: { "general.architecture": "llama" } });

interface Sent {
  url: string;
  method?: string;
  body?: unknown;
  timeoutMs?: number;
}

/** A core whose proxy answers by path; records what each chat request sent. */
function modelCore(settings: Partial<Settings> | Failure, chatAnswer: unknown = '{"message":{"content":"ok"}}') {
  const chats: Sent[] = [];
  const record = (args: Record<string, unknown>) => {
    chats.push({
      url: args.url as string,
      method: args.method as string | undefined,
      body: JSON.parse(args.body as string),
      timeoutMs: args.timeoutMs as number | undefined,
    });
  };
  core = fakeCore({
    get_settings: settings instanceof Failure ? settings : settingsRecord(settings),
    ai_proxy: (args: Record<string, unknown>) => {
      const url = args.url as string;
      if (url.endsWith("/api/show")) return showAnswer;
      if (url.endsWith("/api/tags")) return '{"models":[{"name":"llama3.1:8b"},{"name":"phi3:mini"}]}';
      if (url.endsWith("/v1/models")) return '{"data":[{"id":"qwen2.5-7b-instruct"}]}';
      record(args);
      return chatAnswer;
    },
    ai_proxy_stream: (args: Record<string, unknown>) => {
      record(args);
      const channel = args.onChunk as Channel<string>;
      const stream = url(args).includes("/v1/")
        ? ['data: {"choices":[{"delta":{"content":"He"}}]}\n\nda', 'ta: {"choices":[{"delta":{"content":"llo"}}]}\n\ndata: [DONE]\n\n']
        : ['{"message":{"content":"He"}}\n{"mess', 'age":{"content":"llo"}}\n{"done":true}'];
      stream.forEach((m) => channel.deliver(m));
      return null;
    },
  });
  return chats;
}
const url = (args: Record<string, unknown>) => args.url as string;

beforeEach(() => resetAiCaches());

describe("the request each provider and option combination sends", () => {
  const ollama = { defaultAiProvider: "ollama", ollamaUrl: "http://localhost:11434", ollamaModel: "llama3.1:8b" };
  const lmstudio = { defaultAiProvider: "lmstudio", ollamaUrl: "http://localhost:1234", ollamaModel: "qwen2.5-7b-instruct" };
  const noOverrides = { aiTimeoutSeconds: 0, aiTemperatureOverride: null, aiTopP: null };
  test.each([
    {
      name: "Ollama with nothing fixed takes the profile's values",
      settings: { ...ollama, ...noOverrides },
      options: {},
      sent: {
        url: "http://localhost:11434/api/chat",
        timeoutMs: 180000,
        body: { model: "llama3.1:8b", messages, stream: false, options: { temperature: 0.8, num_predict: 2867, num_ctx: 8192 } },
      },
    },
    {
      // The writer's longer time-out still counts: a slow model is waited for as long as the writer asked.
      name: "Ollama with every option fixed by the feature, overrides set",
      settings: { ...ollama, aiTimeoutSeconds: 300, aiTemperatureOverride: 0.2, aiTopP: 0.5 },
      options: { temperature: 0.9, topP: 0.7, maxTokens: 100, jsonFormat: true, timeoutMs: 90000 },
      sent: {
        url: "http://localhost:11434/api/chat",
        timeoutMs: 300000,
        body: {
          model: "llama3.1:8b",
          messages,
          stream: false,
          options: { temperature: 0.9, num_predict: 100, top_p: 0.7, num_ctx: 8192 },
          format: "json",
        },
      },
    },
    {
      name: "Ollama with a feature's 0 beating the overrides",
      settings: { ...ollama, aiTimeoutSeconds: 300, aiTemperatureOverride: 0.2, aiTopP: 0.5 },
      options: { temperature: 0, topP: 0 },
      sent: {
        url: "http://localhost:11434/api/chat",
        timeoutMs: 300000,
        body: { model: "llama3.1:8b", messages, stream: false, options: { temperature: 0, num_predict: 2867, top_p: 0, num_ctx: 8192 } },
      },
    },
    {
      name: "Ollama with the user's overrides and a schema that replaces json",
      settings: { ...ollama, aiTimeoutSeconds: 300, aiTemperatureOverride: 0.3, aiTopP: 0.9 },
      options: { jsonFormat: true, jsonSchema: { type: "object" } },
      sent: {
        url: "http://localhost:11434/api/chat",
        timeoutMs: 300000,
        body: {
          model: "llama3.1:8b",
          messages,
          stream: false,
          options: { temperature: 0.3, num_predict: 2867, top_p: 0.9, num_ctx: 8192 },
          format: { type: "object" },
        },
      },
    },
    {
      name: "Ollama: an address with trailing slashes, a top-p of 0 and a temperature override of 0 send nothing of theirs",
      settings: { ...ollama, ollamaUrl: "http://localhost:11434//", aiTimeoutSeconds: 0, aiTemperatureOverride: 0, aiTopP: 0 },
      options: {},
      sent: {
        url: "http://localhost:11434/api/chat",
        timeoutMs: 180000,
        body: { model: "llama3.1:8b", messages, stream: false, options: { temperature: 0.8, num_predict: 2867, num_ctx: 8192 } },
      },
    },
    {
      name: "LM Studio gets no context size and no format",
      settings: { ...lmstudio, aiTimeoutSeconds: 0, aiTemperatureOverride: null, aiTopP: 0.9 },
      options: { jsonFormat: true, jsonSchema: { type: "object" }, maxTokens: 50 },
      sent: {
        url: "http://localhost:1234/v1/chat/completions",
        timeoutMs: 180000,
        body: { model: "qwen2.5-7b-instruct", messages, stream: false, temperature: 0.8, max_tokens: 50, top_p: 0.9 },
      },
    },
    {
      name: "LM Studio with an empty address and model, provider spelled otherwise is Ollama",
      settings: { defaultAiProvider: "lmstudio", ollamaUrl: "", ollamaModel: "", ...noOverrides },
      options: {},
      sent: {
        url: "http://localhost:1234/v1/chat/completions",
        timeoutMs: 180000,
        body: { model: "", messages, stream: false, temperature: 0.8, max_tokens: 2867 },
      },
    },
  ])("$name", async ({ settings, options, sent }) => {
    const chats = modelCore(settings, '{"message":{"content":"ok"},"choices":[{"message":{"content":"ok"}}]}');
    expect(await runChat(messages, options)).toBe("ok");
    expect(chats).toEqual([{ method: "POST", ...sent }]);
  });

  test.each([
    {
      name: "Ollama stream: stream true, no format, the streaming time-out",
      settings: { ...ollama, ollamaUrl: "http://localhost:11434/", ...noOverrides },
      sent: {
        url: "http://localhost:11434/api/chat",
        timeoutMs: 300000,
        body: { model: "llama3.1:8b", messages, stream: true, options: { temperature: 0.8, num_predict: 2867, num_ctx: 8192 } },
      },
    },
    {
      name: "Ollama stream with the user's time-out of 300 seconds",
      settings: { ...ollama, aiTimeoutSeconds: 300, aiTemperatureOverride: null, aiTopP: null },
      sent: {
        url: "http://localhost:11434/api/chat",
        timeoutMs: 300000,
        body: { model: "llama3.1:8b", messages, stream: true, options: { temperature: 0.8, num_predict: 2867, num_ctx: 8192 } },
      },
    },
    {
      name: "LM Studio stream",
      settings: { ...lmstudio, aiTimeoutSeconds: 0, aiTemperatureOverride: 0.6, aiTopP: null },
      sent: {
        url: "http://localhost:1234/v1/chat/completions",
        timeoutMs: 300000,
        body: { model: "qwen2.5-7b-instruct", messages, stream: true, temperature: 0.6, max_tokens: 2867 },
      },
    },
  ])("$name", async ({ settings, sent }) => {
    const chats = modelCore(settings);
    const updates: string[] = [];
    const text = await runChatStream(messages, (t) => updates.push(t), { jsonFormat: true, jsonSchema: { type: "object" } });
    expect(text).toBe("Hello");
    expect(updates).toEqual(["He", "Hello"]);
    expect(chats).toEqual([{ method: undefined, ...sent }]);
  });

  test("a time-out of 120 seconds in the settings makes every entry wait 120000 ms", async () => {
    const chats = modelCore({ ...ollama, aiTimeoutSeconds: 120 });
    await runChat(messages);
    await runChatStream(messages, () => {});
    expect(chats.map((c) => c.timeoutMs)).toEqual([120000, 120000]);
  });

  test.each([
    { name: "a feature's shorter time-out waits the writer's longer one", feature: 90000, seconds: 300, sent: 300000 },
    { name: "a feature's longer time-out stays", feature: 600000, seconds: 300, sent: 600000 },
    { name: "without the writer's time-out the feature's stays", feature: 90000, seconds: 0, sent: 90000 },
  ])("$name", async ({ feature, seconds, sent }) => {
    const chats = modelCore({ ...ollama, aiTimeoutSeconds: seconds });
    await runChat(messages, { timeoutMs: feature });
    await runChatStream(messages, () => {}, { timeoutMs: feature });
    expect(chats.map((c) => c.timeoutMs)).toEqual([sent, sent]);
  });
});

describe("answers", () => {
  const html = "<!doctype html><html><body>" + "x".repeat(300) + "</body></html>";
  test.each([
    { name: "Ollama content", provider: "ollama", answer: '{"message":{"role":"assistant","content":"Hi there"}}', result: "Hi there" },
    { name: "Ollama without content", provider: "ollama", answer: '{"done":true}', result: "" },
    { name: "Ollama content of another type", provider: "ollama", answer: '{"message":{"content":42}}', result: "" },
    { name: "Ollama answer of null", provider: "ollama", answer: "null", result: "" },
    { name: "Ollama answer of a list", provider: "ollama", answer: "[1,2]", result: "" },
    { name: "LM Studio content", provider: "lmstudio", answer: '{"choices":[{"message":{"content":"Hi"}}]}', result: "Hi" },
    { name: "LM Studio with no choices", provider: "lmstudio", answer: '{"choices":[]}', result: "" },
    { name: "LM Studio with choices of another type", provider: "lmstudio", answer: '{"choices":{"0":{"message":{"content":"x"}}}}', result: "" },
    { name: "LM Studio answer of a number", provider: "lmstudio", answer: "7", result: "" },
    {
      name: "Ollama HTML page",
      provider: "ollama",
      answer: html,
      error: `Ollama returned invalid JSON. Response starts with: "${html.slice(0, 200)}"`,
    },
    {
      name: "LM Studio HTML page",
      provider: "lmstudio",
      answer: html,
      error: `LM Studio returned invalid JSON. Response starts with: "${html.slice(0, 200)}"`,
    },
    { name: "Ollama empty body", provider: "ollama", answer: "", error: 'Ollama returned invalid JSON. Response starts with: ""' },
  ])("$name", async ({ provider, answer, result, error }) => {
    modelCore({ defaultAiProvider: provider }, answer);
    const call = runChat(messages);
    if (error === undefined) await expect(call).resolves.toBe(result);
    else await expect(call).rejects.toThrow(new Error(error));
  });

  test.each([
    { name: "a refused connection", failure: "Connection failed: Couldn't connect to server", message: AI_NOT_RUNNING_MESSAGE },
    {
      name: "a time-out before the answer's head",
      failure: "Timed out after 90000 ms waiting for the answer",
      message: "The model took longer than the 90-second time-out. Raise Response Timeout in Settings.",
    },
    {
      name: "a time-out while the answer was read",
      failure: "Timed out after 600000 ms reading the answer",
      message: "The model took longer than the 10-minute time-out. Raise Response Timeout in Settings.",
    },
    { name: "a provider error", failure: 'AI provider error: 404 {"error":"model not found"}', message: 'AI provider error: 404 {"error":"model not found"}' },
    { name: "a blocked address", failure: "Blocked: AI requests can only go to this computer (localhost). Got: x", message: "Blocked: AI requests can only go to this computer (localhost). Got: x" },
  ])("a proxy failure of $name reaches both entries as an error", async ({ failure, message }) => {
    modelCore({});
    core.answers.set("ai_proxy", (args: Record<string, unknown>) => (url(args).endsWith("/api/show") ? showAnswer : new Failure(failure)));
    core.answers.set("ai_proxy_stream", new Failure(failure));
    await expect(runChat(messages)).rejects.toHaveProperty("message", message);
    await expect(runChatStream(messages, () => {})).rejects.toHaveProperty("message", message);
  });

  // What the writer reads for each way a request can fail, through both entries and both wire formats.
  type StreamSent = "partial" | "error" | null;
  const timedOutText = (length: string) =>
    `The model took longer than the ${length} time-out. Raise Response Timeout in Settings.`;
  test.each([
    {
      kind: "refused connection",
      oneShot: new Failure("Connection failed: Couldn't connect to server"),
      stream: { messages: null as StreamSent, end: new Failure("Connection failed: Couldn't connect to server") },
      message: AI_NOT_RUNNING_MESSAGE,
    },
    {
      kind: "time-out before the answer's head",
      oneShot: new Failure("Timed out after 90000 ms waiting for the answer"),
      stream: { messages: null as StreamSent, end: new Failure("Timed out after 300000 ms waiting for the answer") },
      message: { oneShot: timedOutText("90-second"), stream: timedOutText("5-minute") },
    },
    {
      kind: "time-out during the body",
      oneShot: new Failure("Timed out after 180000 ms reading the answer"),
      stream: { messages: "partial" as StreamSent, end: new Failure("Timed out after 300000 ms reading the answer") },
      message: { oneShot: timedOutText("3-minute"), stream: timedOutText("5-minute") },
    },
    {
      kind: "error body with status 200",
      oneShot: { ollama: '{"error":"model not loaded"}', lmstudio: '{"error":{"message":"model not loaded","type":"invalid_request"}}' },
      stream: { messages: "error" as StreamSent, end: null },
      message: "model not loaded",
    },
  ])("a $kind", async ({ oneShot, stream, message }) => {
    for (const provider of ["ollama", "lmstudio"] as const) {
      const wire = {
        ollama: { partial: '{"message":{"content":"Part"}}\n', error: '{"error":"model not loaded"}\n' },
        lmstudio: { partial: 'data: {"choices":[{"delta":{"content":"Part"}}]}\n\n', error: '{"error":"model not loaded"}' },
      }[provider];
      resetAiCaches();
      modelCore({ defaultAiProvider: provider });
      core.answers.set("ai_proxy", (args: Record<string, unknown>) =>
        url(args).endsWith("/api/show") ? showAnswer : oneShot instanceof Failure ? oneShot : oneShot[provider],
      );
      core.answers.set("ai_proxy_stream", (args: Record<string, unknown>) => {
        if (stream.messages !== null) (args.onChunk as Channel<string>).deliver(wire[stream.messages]);
        return stream.end;
      });
      const expected = typeof message === "string" ? { oneShot: message, stream: message } : message;
      const updates: string[] = [];
      await expect(runChat(messages), provider).rejects.toHaveProperty("message", expected.oneShot);
      await expect(runChatStream(messages, (t) => updates.push(t)), provider).rejects.toHaveProperty("message", expected.stream);
      expect(updates, provider).toEqual(stream.messages === "partial" ? ["Part"] : []);
    }
  });

  test("an error object after some text ends the stream with that text", async () => {
    modelCore({});
    core.answers.set("ai_proxy_stream", (args: Record<string, unknown>) => {
      (args.onChunk as Channel<string>).deliver('{"message":{"content":"Part"}}\n{"error":"late"}\n');
      return null;
    });
    await expect(runChatStream(messages, () => {})).resolves.toBe("Part");
  });

  test("a stream that fails after some text has shown that text and rejects", async () => {
    modelCore({});
    core.answers.set("ai_proxy_stream", (args: Record<string, unknown>) => {
      (args.onChunk as Channel<string>).deliver('{"message":{"content":"Part"}}\n');
      return new Failure("Connection failed: reset");
    });
    const updates: string[] = [];
    await expect(runChatStream(messages, (t) => updates.push(t))).rejects.toThrow(AI_NOT_RUNNING_MESSAGE);
    expect(updates).toEqual(["Part"]);
  });

  test("unreadable settings reach the feature unchanged and send nothing", async () => {
    modelCore(new Failure("poisoned lock: another task failed inside"));
    await expect(runChat(messages)).rejects.toBe("poisoned lock: another task failed inside");
    expect(core.calls.map((c) => c.command)).toEqual(["get_settings"]);
  });
});

describe("provider choice", () => {
  test.each([
    ["lmstudio", "lmstudio"],
    ["LMStudio", "ollama"],
    ["lm studio", "ollama"],
    ["ollama", "ollama"],
    ["", "ollama"],
    [null, "ollama"],
    [undefined, "ollama"],
  ])("%j is %s", (stored, id) => {
    expect(normalizeProviderId(stored)).toBe(id);
  });

  test.each([
    { settings: { defaultAiProvider: "ollama", ollamaUrl: "", ollamaModel: "" }, config: { id: "ollama", url: "http://localhost:11434", model: "llama3.1:8b" } },
    { settings: { defaultAiProvider: "lmstudio", ollamaUrl: "", ollamaModel: "" }, config: { id: "lmstudio", url: "http://localhost:1234", model: "" } },
    { settings: { defaultAiProvider: "x", ollamaUrl: "http://127.0.0.1:9", ollamaModel: "m" }, config: { id: "ollama", url: "http://127.0.0.1:9", model: "m" } },
  ])("configuration of $settings.defaultAiProvider with $settings.ollamaUrl", async ({ settings, config }) => {
    modelCore(settings);
    expect(await getProviderConfig()).toEqual(config);
  });
});

describe("health", () => {
  test.each([
    { name: "Ollama lists model names", provider: "ollama", address: "http://127.0.0.1:5/", asked: "http://127.0.0.1:5/api/tags", result: { ok: true, models: ["llama3.1:8b", "phi3:mini"] } },
    { name: "LM Studio lists model ids", provider: "lmstudio", address: undefined, asked: "http://localhost:1234/v1/models", result: { ok: true, models: ["qwen2.5-7b-instruct"] } },
  ])("$name", async ({ provider, address, asked, result }) => {
    modelCore({ defaultAiProvider: provider, ollamaUrl: "" });
    expect(await checkAiHealth(address)).toEqual(result);
    expect(core.calls.at(-1)).toEqual({ command: "ai_proxy", args: { url: asked, method: "GET", timeoutMs: 5000 } });
  });

  test.each([
    { name: "an answer that is not JSON", answer: "<html>", result: { ok: false, models: [] } },
    { name: "a refused request", answer: new Failure("Connection failed: x"), result: { ok: false, models: [] } },
    { name: "JSON of another shape is still an answer", answer: '{"models":"x"}', result: { ok: true, models: [] } },
    { name: "entries without names are left out", answer: '{"models":[{"name":"a"},{},null,{"name":3}]}', result: { ok: true, models: ["a"] } },
  ])("$name", async ({ answer, result }) => {
    modelCore({});
    core.answers.set("ai_proxy", answer);
    expect(await checkAiHealth()).toEqual(result);
  });

  test("an empty address counts as given, and the core refuses it", async () => {
    modelCore({});
    core.answers.set("ai_proxy", (args: Record<string, unknown>) =>
      url(args).startsWith("http") ? "{}" : new Failure(`Blocked: AI requests can only go to this computer (localhost). Got: ${url(args)}`),
    );
    const provider = createProvider({ id: "ollama", url: "http://localhost:11434", model: "m" });
    expect(await provider.checkHealth("")).toEqual({ ok: false, models: [] });
    expect(url(core.calls[0].args)).toBe("/api/tags");
  });

  test("unreadable settings check Ollama at the given or the default address", async () => {
    modelCore(new Failure("no settings"));
    await checkAiHealth();
    await checkAiHealth("http://127.0.0.1:7");
    expect(core.calls.filter((c) => c.command === "ai_proxy").map((c) => url(c.args))).toEqual([
      "http://localhost:11434/api/tags",
      "http://127.0.0.1:7/api/tags",
    ]);
  });
});

afterEach(() => vi.useRealTimers());
