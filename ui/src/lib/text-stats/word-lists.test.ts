import { describe, expect, it } from "vitest";
import * as lists from "./word-lists";

describe("word lists", () => {
  it.each([
    ["PASSIVE_BE_FORMS", 11],
    ["IRREGULAR_PARTICIPLES", 63],
    ["FIRST_PERSON", 10],
    ["SECOND_PERSON", 5],
    ["THIRD_PERSON", 17],
    ["SIGHT_WORDS", 67],
    ["SOUND_WORDS", 64],
    ["SMELL_WORDS", 31],
    ["TASTE_WORDS", 38],
    ["TOUCH_WORDS", 51],
    ["TELL_BE_VERBS", 8],
    ["TELLING_VERBS", 8],
    ["ACTION_VERBS", 59],
    ["ABSTRACT_NOUNS", 44],
    ["DIALOGUE_TAGS", 75],
    ["PHRASE_STOP_WORDS", 91],
    ["CRUTCH_STOP_WORDS", 227],
  ] as const)("%s holds %s lower-case words", (name, size) => {
    const list = lists[name];
    expect(list.size).toBe(size);
    for (const word of list) expect(word).toMatch(/^[a-z'-]+$/);
  });
});
