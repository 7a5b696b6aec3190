// The facts the user guide states that the program holds as values of its own: defaults, ranges,
// limits, names and shortcuts. They are read from the same constants the program uses, so the guide
// cannot drift from what the program does.
import { DEFAULT_PROVIDER_MODEL, DEFAULT_PROVIDER_URL } from "../../ai/providers";
import { MAX_CONTEXT_TOKENS, TIER_MIN_PARAMETERS, TIERS, type ModelTier } from "../../ai/model-profile";
import { COPY_ROWS, DEFAULT_CLONE_OPTIONS } from "../../components/clone-project-dialog";
import { TIMELINE_MODES } from "../../core/records/timeline-events";
import { modifierLabel } from "../../lib/modifier-label";
import { shortcutSections } from "../../lib/shortcut-sections";
import { CATEGORIES } from "../project/consistency/categories";
import { STUCK_PROBLEMS } from "../project/draft/revision-helper";
import { CRUTCH_MIN_COUNT, CRUTCH_TOP, HINT_MIN_WORDS } from "../project/draft/writing-aids";
import { manuscriptPresets, PRESET_KEYS } from "../../transfer/export/export-document";
import { TEMPLATES } from "../project/outline/outline-model";
import { TAB_VALUES } from "../project/workspace-tabs";
import { WORLD_TYPES } from "../project/world/world-items";
import { MOVE_EXTENSION } from "../settings/move-format";
import { rangeText, TEMPERATURE_RANGE, TOP_P_RANGE } from "../settings/settings-form";
import { EDITOR_FONTS } from "../../lib/appearance/editor-fonts";
import { UI_FONT_SIZE_MAX, UI_FONT_SIZE_MIN } from "../../lib/appearance/ui-font-size";

/** 1,234 as the guide writes numbers (grouped, whatever the reader's locale). */
export const formatCount = (value: number): string => value.toLocaleString("en-US");

const NUMBER_WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"];

/** A count as a word ("six"), or in digits past twelve. */
export const countWord = (count: number): string => NUMBER_WORDS[count] ?? String(count);

/** "a, b and c". */
export function listText(items: readonly string[]): string {
  if (items.length <= 1) return items.join("");
  return `${items.slice(0, -1).join(", ")} and ${items[items.length - 1]}`;
}

/** The keys of one entry of the shortcuts list, found by its action; fails loudly when it is gone. */
export function shortcutKeys(action: string): string {
  for (const section of shortcutSections) {
    const entry = section.entries.find((e) => e.action === action);
    if (entry) return entry.keys;
  }
  throw new Error(`No shortcut for "${action}"`);
}

export const OLLAMA_DEFAULT_URL = DEFAULT_PROVIDER_URL.ollama;
export const LM_STUDIO_DEFAULT_URL = DEFAULT_PROVIDER_URL.lmstudio;
export const OLLAMA_DEFAULT_MODEL = DEFAULT_PROVIDER_MODEL.ollama;
/** The port LM Studio's server listens on by default. */
export const LM_STUDIO_DEFAULT_PORT = new URL(LM_STUDIO_DEFAULT_URL).port;

/** The modifier of every shortcut ("Ctrl", "⌘" on a Mac), shown as a key cap before "+,". */
export const MODIFIER = modifierLabel;
export const FOCUS_MODE_KEYS = shortcutKeys("Toggle focus mode");
export const FOCUS_MODE_EXIT_KEY = shortcutKeys("Exit focus mode");
export const SHORTCUTS_LIST_KEYS = shortcutKeys("Show shortcuts");
export const QUICK_CAPTURE_KEYS = shortcutKeys("Quick Capture (jot down an idea)");

export const TAB_COUNT = TAB_VALUES.length;

export const OUTLINE_TEMPLATE_NAMES: readonly string[] = TEMPLATES.map((t) => t.label);
/** The world-building types as the World tab's sub-tabs name them. */
export const WORLD_TYPE_NAMES: readonly string[] = WORLD_TYPES.map((t) => t.tabLabel);
export const CONSISTENCY_CATEGORY_NAMES: readonly string[] = CATEGORIES.map((c) => c.label);
/** "story", "historical", "combined". */
export const TIMELINE_MODE_NAMES: readonly string[] = TIMELINE_MODES.map((m) => m.toLowerCase());
export const MANUSCRIPT_PRESET_NAMES: readonly string[] = PRESET_KEYS.map((key) => manuscriptPresets[key].label);
/** The built-in editor fonts without the "(Default)" mark of the first. */
export const EDITOR_FONT_NAMES: readonly string[] = EDITOR_FONTS.map((f) => f.label.replace(/\s*\(Default\)$/, ""));

export const UI_FONT_SIZE_RANGE = `${UI_FONT_SIZE_MIN}\u2013${UI_FONT_SIZE_MAX}\u00a0px`;
export const TEMPERATURE_RANGE_TEXT = rangeText(TEMPERATURE_RANGE);
export const TOP_P_RANGE_TEXT = rangeText(TOP_P_RANGE);

/** The Draft tab's overused-word hints. */
export const CRUTCH_GUTTER = { minWords: HINT_MIN_WORDS, minCount: CRUTCH_MIN_COUNT, top: CRUTCH_TOP } as const;

/** How many problems the Draft tab's "I'm Stuck" menu offers the writing coach. */
export const STUCK_PROBLEM_COUNT = STUCK_PROBLEMS.length;

export const MAX_CONTEXT_TEXT = formatCount(MAX_CONTEXT_TOKENS);

/** The move file's ending, with its dot. */
export const MOVE_FILE_ENDING = `.${MOVE_EXTENSION}`;

export interface TierFact {
  tier: ModelTier;
  name: string;
  /** "under 6 billion parameters", "6 to under 13 billion", "30 billion and more". */
  size: string;
  examples: readonly string[];
  /** "400–800 words". */
  chapterWords: string;
}

const TIER_ORDER: readonly ModelTier[] = ["small", "medium", "large", "xlarge"];
const TIER_NAMES: Readonly<Record<ModelTier, string>> = { small: "Small", medium: "Medium", large: "Large", xlarge: "XLarge" };
/** Models of each tier as the guide names them; the guide's test checks each lands in its tier. */
export const TIER_EXAMPLES: Readonly<Record<ModelTier, readonly string[]>> = {
  small: ["llama3.2:3b", "gemma2:2b"],
  medium: ["llama3.1:8b", "mistral"],
  large: ["phi4:14b"],
  xlarge: ["mixtral", "command-r"],
};

function tierSize(index: number): string {
  const low = TIER_MIN_PARAMETERS[TIER_ORDER[index]];
  const next = TIER_ORDER[index + 1];
  if (next === undefined) return `${low} billion parameters and more`;
  const high = TIER_MIN_PARAMETERS[next];
  return low === 0 ? `under ${high} billion parameters` : `${low} to under ${high} billion parameters`;
}

export const MODEL_TIERS: readonly TierFact[] = TIER_ORDER.map((tier, index) => {
  const [low, high] = TIERS[tier].chapterWordTarget;
  return {
    tier,
    name: TIER_NAMES[tier],
    size: tierSize(index),
    examples: TIER_EXAMPLES[tier],
    chapterWords: `${formatCount(low)}\u2013${formatCount(high)} words`,
  };
});

/** The copy choices of "Clone for Next Book" as its dialog labels them, with the ones that start off. */
export const CLONE_CHOICES: ReadonlyArray<{ label: string; onByDefault: boolean }> = COPY_ROWS.map((row) => ({
  label: row.label,
  onByDefault: DEFAULT_CLONE_OPTIONS[row.key],
}));
