// The Compass tab's working copy of a compass and what "Save Compass" sends.
import type { StoryCompass, UpsertStoryCompass } from "../../../core/records/story-compass";

export interface CompassForm {
  theme: string;
  centralConflict: string;
  worldRules: string[];
  /** Character name → goal, in the order shown. */
  characterGoals: Record<string, string>;
}

export const emptyCompassForm = (): CompassForm => ({ theme: "", centralConflict: "", worldRules: [], characterGoals: {} });

/** The form for a stored compass (or none): values of another shape than the tab writes read as empty. */
export function compassForm(compass: StoryCompass | null): CompassForm {
  if (!compass) return emptyCompassForm();
  const rules = Array.isArray(compass.worldRules) ? compass.worldRules.filter((r): r is string => typeof r === "string") : [];
  const goals: Record<string, string> = {};
  const stored = compass.characterGoals;
  if (typeof stored === "object" && stored !== null && !Array.isArray(stored)) {
    for (const [name, goal] of Object.entries(stored)) if (typeof goal === "string") goals[name] = goal;
  }
  return { theme: compass.theme ?? "", centralConflict: compass.centralConflict ?? "", worldRules: rules, characterGoals: goals };
}

/**
 * What "Save Compass" sends: every field, an emptied one as "", [] or {}, so a value the writer
 * cleared is cleared in the store too. A text of white space only counts as empty.
 */
export function compassPayload(projectId: string, form: CompassForm): UpsertStoryCompass {
  const text = (value: string) => (value.trim() === "" ? "" : value);
  return {
    projectId,
    theme: text(form.theme),
    centralConflict: text(form.centralConflict),
    worldRules: [...form.worldRules],
    characterGoals: { ...form.characterGoals },
  };
}

/** The rules with `text` appended (trimmed); null when it is empty. */
export function addWorldRule(rules: readonly string[], text: string): string[] | null {
  const rule = text.trim();
  return rule === "" ? null : [...rules, rule];
}

/** The goals with `goal` under `name` (both trimmed), replacing a goal of that name; null when either is empty. */
export function setCharacterGoal(goals: Readonly<Record<string, string>>, name: string, goal: string): Record<string, string> | null {
  const key = name.trim();
  const value = goal.trim();
  if (key === "" || value === "") return null;
  return { ...goals, [key]: value };
}

export function removeCharacterGoal(goals: Readonly<Record<string, string>>, name: string): Record<string, string> {
  const rest = { ...goals };
  delete rest[name];
  return rest;
}

/** The ten colours offered for a theme, and the one a new theme starts with. */
export const THEME_PALETTE = ["#ef4444", "#f97316", "#eab308", "#22c55e", "#06b6d4", "#3b82f6", "#6366f1", "#a855f7", "#ec4899", "#78716c"] as const;
export const DEFAULT_THEME_COLOR = "#6366f1";
