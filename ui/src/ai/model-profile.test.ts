import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import type { Settings } from "../core/records/settings";
import { fakeCore, Failure, settingsRecord, type FakeCore } from "../test/fake-core";

let core: FakeCore;
vi.mock("../core/transport", async (original) => ({
  ...(await original<typeof import("../core/transport")>()),
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
}));

const { buildModelProfile, computeChatContextBudget, estimateParametersBillion, getModelProfile, profileFromModelName, PROFILE_CACHE_TTL_MS } =
  await import("./model-profile");
const { contextTokensOf, parametersBillionOf } = await import("./providers");
const { resetAiCaches } = await import("./run-chat");

describe("estimateParametersBillion", () => {
  test.each([
    ["llama3.1:8b", 8],
    ["qwen2.5:14b-instruct", 14],
    ["mistral-7b-instruct", 7],
    ["phi3:3.8b", 3.8],
    ["Llama3.1:70B", 70],
    ["deepseek-r1:1.5b", 1.5],
    ["phi3:mini", 3.8],
    ["phi-3-mini", 3.8],
    ["phi4", 14],
    ["gemma2:2b", 2],
    ["gemma2", 9],
    ["mistral-small", 22],
    ["mistral", 7],
    ["mixtral:8x7b", 46],
    ["llama3.2", 3],
    ["llama3", 8],
    ["qwen", 7],
    ["deepseek-coder", 6.7],
    ["codellama", 7],
    ["command-r", 35],
    ["solar", 10.7],
    ["yi", 6],
    ["unknown", 7],
    ["", 7],
  ])("%s gives %d", (name, billions) => {
    expect(estimateParametersBillion(name)).toBe(billions);
  });
});

describe("profiles", () => {
  test.each([
    { name: "llama3.1:8b", context: undefined, tier: "medium", billions: 8, contextTokens: 8192, maxOut: 2867, budget: 9318 },
    { name: "phi3:mini", context: undefined, tier: "small", billions: 3.8, contextTokens: 4096, maxOut: 1638, budget: 4301 },
    { name: "an 8B model with a 131072 context", model: "llama3.1:8b", context: 131072, tier: "medium", billions: 8, contextTokens: 32768, maxOut: 4096, budget: 50176 },
    { name: "a reported context of 1024", model: "llama3.1:8b", context: 1024, tier: "medium", billions: 8, contextTokens: 2048, maxOut: 716, budget: 2331 },
    { name: "qwen2.5:32b", context: undefined, tier: "xlarge", billions: 32, contextTokens: 32768, maxOut: 8192, budget: 43008 },
    { name: "mixtral:8x7b", context: undefined, tier: "xlarge", billions: 46, contextTokens: 32768, maxOut: 8192, budget: 43008 },
    { name: "phi4", context: undefined, tier: "large", billions: 14, contextTokens: 8192, maxOut: 2457, budget: 10036 },
    { name: "a tiny context keeps the least budget", model: "gemma:2b", context: 2048, tier: "small", billions: 2, contextTokens: 2048, maxOut: 819, budget: 2150 },
  ])("$name", ({ name, model, context, tier, billions, contextTokens, maxOut, budget }) => {
    const modelName = model ?? name;
    const profile = context === undefined ? profileFromModelName(modelName) : buildModelProfile(modelName, context, billions);
    expect(profile).toMatchObject({
      modelName,
      tier,
      parametersBillion: billions,
      contextTokens,
      numCtx: contextTokens,
      maxOutputTokens: maxOut,
      chatContextBudget: budget,
    });
  });

  test("each tier's fixed values", () => {
    const pick = (p: ReturnType<typeof profileFromModelName>) => [
      p.chapterWordTarget,
      p.sceneWordTarget,
      p.contextChapterCount,
      p.chatHistoryDepth,
      p.temperature,
      p.timeoutMs,
      p.streamTimeoutMs,
    ];
    expect(pick(buildModelProfile("s", 8192, 5.9))).toEqual([[400, 800], [200, 500], 1, 3, 0.7, 120000, 180000]);
    expect(pick(buildModelProfile("m", 8192, 6))).toEqual([[800, 1200], [400, 800], 2, 6, 0.8, 180000, 300000]);
    expect(pick(buildModelProfile("l", 8192, 13))).toEqual([[1000, 1800], [500, 1000], 4, 10, 0.8, 300000, 600000]);
    expect(pick(buildModelProfile("x", 8192, 30))).toEqual([[2500, 3500], [1200, 2000], 6, 16, 0.8, 600000, 600000]);
  });

  test.each([
    [0, 0, 2000],
    [1000, 2000, 2000],
    [8192, 2867, 9318],
    [300000, 0, 200000],
  ])("budget of context %d with %d output tokens is %d", (context, output, budget) => {
    expect(computeChatContextBudget(context, output)).toBe(budget);
  });
});

describe("metadata", () => {
  test.each([
    { name: "the first context key in the answer's order", answer: { model_info: { "x.context_window": 4096, "llama.context_length": 131072 } }, tokens: 4096 },
    { name: "a zero value is passed over", answer: { model_info: { "a.context_length": 0, "b.context_length": "8192" } }, tokens: 8192 },
    { name: "num_ctx in the parameters text", answer: { model_info: {}, parameters: "stop <|eot|>\nnum_ctx    4096" }, tokens: 4096 },
    { name: "model_info wins over parameters", answer: { model_info: { "llama.context_length": 2048 }, parameters: "num_ctx 4096" }, tokens: 2048 },
    { name: "nothing known", answer: { model_info: { "general.architecture": "llama" } }, tokens: null },
    { name: "another shape", answer: { model_info: "x", parameters: 5 }, tokens: null },
  ])("context: $name", ({ answer, tokens }) => {
    expect(contextTokensOf(answer)).toBe(tokens);
  });

  test.each([
    ["8.0B", 8],
    ["70.6B", 70.6],
    ["7 b", 7],
    ["137M", null],
    [7, null],
  ])("parameter size %j gives %j", (size, billions) => {
    expect(parametersBillionOf({ details: { parameter_size: size } })).toBe(billions);
  });
});

describe("the profile cache", () => {
  let show: unknown;
  function profileCore(settings: Partial<Settings> | Failure) {
    core = fakeCore({
      get_settings: settings instanceof Failure ? settings : settingsRecord(settings),
      ai_proxy: () => show,
    });
  }
  const shows = () => core.calls.filter((c) => c.command === "ai_proxy");

  beforeEach(() => {
    vi.useFakeTimers();
    resetAiCaches();
    show = JSON.stringify({ details: { parameter_size: "8.0B" }, model_info: { "llama.context_length": 131072 } });
  });
  afterEach(() => vi.useRealTimers());

  test("the server's metadata makes the profile, asked once per five minutes", async () => {
    profileCore({ ollamaUrl: "http://localhost:11434/", ollamaModel: "llama3.1:8b" });
    expect(await getModelProfile()).toMatchObject({ contextTokens: 32768, maxOutputTokens: 4096, chatContextBudget: 50176 });
    expect(shows()[0].args).toEqual({
      url: "http://localhost:11434/api/show",
      method: "POST",
      body: '{"name":"llama3.1:8b"}',
      timeoutMs: 5000,
    });
    vi.advanceTimersByTime(PROFILE_CACHE_TTL_MS - 1);
    await getModelProfile();
    expect(shows()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    await getModelProfile();
    expect(shows()).toHaveLength(2);
  });

  test("after the caches are reset, a changed model is asked for at once", async () => {
    profileCore({ ollamaModel: "llama3.1:8b" });
    await getModelProfile();
    profileCore({ ollamaModel: "phi3:mini" });
    show = "{}";
    expect((await getModelProfile()).modelName).toBe("llama3.1:8b");
    resetAiCaches();
    expect(await getModelProfile()).toMatchObject({ modelName: "phi3:mini", tier: "small", contextTokens: 4096 });
  });

  test("a server that does not answer gives the name's profile, which is kept", async () => {
    profileCore({ ollamaModel: "qwen2.5:32b" });
    show = new Failure("Connection failed: refused");
    expect(await getModelProfile()).toMatchObject({ tier: "xlarge", contextTokens: 32768 });
    await getModelProfile();
    expect(shows()).toHaveLength(1);
  });

  test("LM Studio profiles come from the name without a request", async () => {
    profileCore({ defaultAiProvider: "lmstudio", ollamaModel: "" });
    expect(await getModelProfile()).toMatchObject({ modelName: "", parametersBillion: 7, tier: "medium" });
    expect(shows()).toHaveLength(0);
  });

  test("unreadable settings give the unknown profile, never kept", async () => {
    profileCore(new Failure("poisoned lock: another task failed inside"));
    expect(await getModelProfile()).toEqual(profileFromModelName("unknown"));
    await getModelProfile();
    expect(core.calls.filter((c) => c.command === "get_settings")).toHaveLength(2);
  });
});
