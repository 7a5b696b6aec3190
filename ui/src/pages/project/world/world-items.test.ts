import { describe, expect, test } from "vitest";
import { anyDetailFilled, dataFromFields, detailLabel, fieldCountText, fieldsFromData, worldTypeLayout, WORLD_TYPES } from "./world-items";

describe("an item's data through the dialog", () => {
  test.each([
    ["unknown keys survive, description first", { climate: "cold", secretKey: { deep: [1] }, description: "A port" }, { description: "A port", climate: "cold", secretKey: { deep: [1] } }],
    ["no description reads as empty", { era: "Dawn" }, { description: "", era: "Dawn" }],
    ["a description that is not text reads as empty", { description: 5 }, { description: "" }],
    ["data that is not an object", ["x"], { description: "" }],
    ["null data", null, { description: "" }],
  ])("%s", (_name, data, expected) => {
    const written = dataFromFields(fieldsFromData(data));
    expect(written).toEqual(expected);
    expect(Object.keys(written)[0]).toBe("description");
  });

  test("a typed detail joins the kept ones; an emptied one is sent empty", () => {
    const fields = fieldsFromData({ description: "d", population: "9000", legacyNote: "keep" });
    const written = dataFromFields({ ...fields, details: { ...fields.details, climate: "wet", population: "" } });
    expect(written).toEqual({ description: "d", population: "", legacyNote: "keep", climate: "wet" });
  });
});

test.each([
  ["description and two details", { description: "d", climate: "c", geography: "g", economy: "" }, "3 fields"],
  ["description only", { description: "d" }, "1 field"],
  ["blank values do not count", { description: "  ", climate: null }, "0 fields"],
  ["numbers and lists count, empty lists not", { population: 5, tags: ["a"], none: [] }, "2 fields"],
  ["not an object", "junk", "0 fields"],
])("card count: %s", (_name, data, expected) => {
  expect(fieldCountText(data)).toBe(expected);
});

test("the detail panel opens only for a filled detail", () => {
  expect(anyDetailFilled({ climate: "", era: "  " })).toBe(false);
  expect(anyDetailFilled({ oddKey: "x" })).toBe(true);
});

test("labels, with a key's own name as the fallback", () => {
  expect(detailLabel("socialStructure")).toBe("Social Structure");
  expect(detailLabel("favouriteDish")).toBe("favouriteDish");
  expect(detailLabel("constructor")).toBe("constructor");
  expect(worldTypeLayout("HISTORY").details).toEqual(["era", "date", "cause", "participants", "outcome", "impact", "legacy", "sources"]);
  expect(WORLD_TYPES.map((t) => t.tabLabel)).toEqual(["Locations", "Factions", "Magic/Powers", "History", "Culture", "Technology"]);
});
