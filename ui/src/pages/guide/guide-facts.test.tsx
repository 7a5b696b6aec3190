// The guide states the program's defaults, ranges, limits and shortcuts by reading the program's own
// constants. Here those constants are given other values, and the guide must follow every one of
// them: a fact typed into the guide by hand would keep its old value and fail.
import { cleanup, render } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";

vi.mock("../../lib/appearance/ui-font-size", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  UI_FONT_SIZE_MIN: 11,
  UI_FONT_SIZE_MAX: 23,
}));
vi.mock("../../ai/providers", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  DEFAULT_PROVIDER_URL: { ollama: "http://localhost:21434", lmstudio: "http://localhost:4321" },
  DEFAULT_PROVIDER_MODEL: { ollama: "tinymodel:1b", lmstudio: "" },
}));
vi.mock("../../lib/modifier-label", () => ({ modifierLabel: "Mod", modifierLabelFor: () => "Mod" }));
vi.mock("../project/draft/writing-aids", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  HINT_MIN_WORDS: 640,
  CRUTCH_MIN_COUNT: 13,
  CRUTCH_TOP: 7,
}));
vi.mock("../project/draft/revision-helper", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../project/draft/revision-helper")>();
  return { ...actual, STUCK_PROBLEMS: actual.STUCK_PROBLEMS.slice(0, 3) };
});
vi.mock("../../ai/model-profile", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../ai/model-profile")>();
  return {
    ...actual,
    MAX_CONTEXT_TOKENS: 65536,
    TIER_MIN_PARAMETERS: { small: 0, medium: 7, large: 15, xlarge: 40 },
    TIERS: { ...actual.TIERS, xlarge: { ...actual.TIERS.xlarge, chapterWordTarget: [2600, 3700] } },
  };
});
vi.mock("../settings/move-format", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  MOVE_EXTENSION: "moved-book",
}));
vi.mock("../settings/settings-form", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  TEMPERATURE_RANGE: { min: 0.2, max: 1.4 },
  TOP_P_RANGE: { min: 0.3, max: 0.9 },
}));
vi.mock("../../components/clone-project-dialog", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../components/clone-project-dialog")>();
  return { ...actual, DEFAULT_CLONE_OPTIONS: { ...actual.DEFAULT_CLONE_OPTIONS, includeTimeline: false } };
});

vi.mock("../project/world/world-items", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../project/world/world-items")>();
  return { ...actual, WORLD_TYPES: actual.WORLD_TYPES.slice(0, 5) };
});
vi.mock("../project/outline/outline-model", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../project/outline/outline-model")>();
  return { ...actual, TEMPLATES: [...actual.TEMPLATES.slice(0, 2), { ...actual.TEMPLATES[2], label: "Snowflake" }] };
});
vi.mock("../../transfer/export/export-document", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../../transfer/export/export-document")>();
  return { ...actual, PRESET_KEYS: ["standard", "submission"] };
});

const { UserGuidePage } = await import("./user-guide");

afterEach(cleanup);

test("every fact the program holds as a value comes from the program's constant", () => {
  const { container } = render(<UserGuidePage />);
  const text = container.textContent ?? "";
  const mustShow = [
    "11\u201323\u00a0px",
    "http://localhost:21434",
    "http://localhost:4321",
    "port 4321",
    "ollama pull tinymodel:1b",
    "Mod + Shift + F",
    "Mod + Shift + Q",
    "Mod + ?",
    "at least 640 words",
    "up to 7 words you used 13 times or more",
    "toolbar offers three problems",
    "at most 65,536 tokens",
    "7 to under 15 billion parameters",
    "40 billion parameters and more",
    "2,600\u20133,700 words",
    ".moved-book",
    "0.2 \u2013 1.4",
    "0.3 \u2013 0.9",
    "Timeline events (off by default)",
    "Elements of five kinds",
    "one of three structure templates (Three-Act Structure, Hero's Journey and Snowflake)",
    "The formatting presets Standard and Submission shape the Word file",
  ];
  for (const fact of mustShow) expect(text, fact).toContain(fact);
  const mustNotShow = [
    "10\u201324\u00a0px",
    "11434",
    "ollama pull llama3.1:8b",
    "Ctrl",
    "32,768",
    ".tallowind-move",
    "0.1 \u2013 1.5",
    "2,500",
    "offers eight problems",
  ];
  for (const stale of mustNotShow) expect(text, stale).not.toContain(stale);
  expect([...container.querySelectorAll("kbd")].map((k) => k.textContent)).toEqual(["Mod+,"]);
});
