import { expect, test } from "vitest";
import type { StoryCompass } from "../../../core/records/story-compass";
import { addWorldRule, compassForm, compassPayload, emptyCompassForm, removeCharacterGoal, setCharacterGoal, type CompassForm } from "./compass-form";

const stored = (overrides: Partial<StoryCompass>): StoryCompass => ({
  id: "c",
  projectId: "p",
  theme: null,
  centralConflict: null,
  worldRules: null,
  characterGoals: null,
  createdAt: "",
  updatedAt: "",
  ...overrides,
});

test.each<[string, CompassForm, object]>([
  [
    "filled fields as typed",
    { theme: " Power corrupts\n", centralConflict: "Kingdom or family", worldRules: ["Magic costs blood"], characterGoals: { Bob: "Win" } },
    { projectId: "p", theme: " Power corrupts\n", centralConflict: "Kingdom or family", worldRules: ["Magic costs blood"], characterGoals: { Bob: "Win" } },
  ],
  [
    "every field cleared is sent empty, never left out",
    emptyCompassForm(),
    { projectId: "p", theme: "", centralConflict: "", worldRules: [], characterGoals: {} },
  ],
  [
    "white space only counts as cleared",
    { theme: "   ", centralConflict: "\n\t", worldRules: [], characterGoals: {} },
    { projectId: "p", theme: "", centralConflict: "", worldRules: [], characterGoals: {} },
  ],
])("save payload: %s", (_name, form, expected) => {
  expect(compassPayload("p", form)).toStrictEqual(expected);
});

test.each<[string, StoryCompass | null, CompassForm]>([
  ["no compass", null, emptyCompassForm()],
  ["a compass of nulls", stored({}), emptyCompassForm()],
  [
    "stored values",
    stored({ theme: "T", centralConflict: "C", worldRules: ["a", "b"], characterGoals: { Bob: "x", Zed: "y", anna: "z" } }),
    { theme: "T", centralConflict: "C", worldRules: ["a", "b"], characterGoals: { Bob: "x", Zed: "y", anna: "z" } },
  ],
  [
    "shapes the tab never writes read as empty, stray entries dropped",
    stored({ worldRules: { a: 1 }, characterGoals: ["x"] }),
    emptyCompassForm(),
  ],
  ["non-text entries are dropped", stored({ worldRules: ["a", 3, null], characterGoals: { A: "g", B: 2 } }), { ...emptyCompassForm(), worldRules: ["a"], characterGoals: { A: "g" } }],
])("form from %s", (_name, compass, expected) => {
  expect(compassForm(compass)).toEqual(expected);
});

test.each([
  ["a trimmed rule is appended", ["a"], "  b  ", ["a", "b"]],
  ["an empty rule is ignored", ["a"], "   ", null],
])("%s", (_name, rules, text, expected) => {
  expect(addWorldRule(rules, text)).toEqual(expected);
});

test.each([
  ["a new goal", { A: "x" }, " B ", " win ", { A: "x", B: "win" }],
  ["the same name replaces", { A: "x" }, "A", "y", { A: "y" }],
  ["no name", { A: "x" }, " ", "y", null],
  ["no goal", { A: "x" }, "B", "", null],
])("goal: %s", (_name, goals, name, goal, expected) => {
  expect(setCharacterGoal(goals, name, goal)).toEqual(expected);
});

test("removing a goal keeps the others", () => {
  expect(removeCharacterGoal({ A: "x", B: "y" }, "A")).toEqual({ B: "y" });
});
