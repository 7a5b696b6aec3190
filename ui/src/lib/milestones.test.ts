import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeCore, Failure, type FakeCore } from "../test/fake-core";
import { checkFirstExportMilestone, checkWordMilestone, nextWordMilestone, readMilestones } from "./milestones";

let core: FakeCore;
vi.mock("../core/transport", () => ({ invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args) }));

describe("readMilestones", () => {
  it.each([
    ["an object as it is", { a: 1 }, { a: 1 }],
    ["JSON text parsed", '{"first_export":"x"}', { first_export: "x" }],
    ["empty object text", "{}", {}],
    ["text that does not parse", "{oops", {}],
    ["a list", [1], {}],
    ["null", null, {}],
  ])("%s", (_name, value, expected) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(readMilestones(value)).toEqual(expected);
  });
});

describe("nextWordMilestone", () => {
  it.each([
    ["below the first", 999, {}, null],
    ["the first thousand", 1000, {}, "first_1000_words"],
    ["a jump takes the highest first", 12000, {}, "first_10000_words"],
    ["then the next missing one", 12000, { first_10000_words: "t" }, "first_5000_words"],
    ["all reached", 12000, { first_10000_words: "t", first_5000_words: "t", first_1000_words: "t" }, null],
  ])("%s", (_name, total, record, key) => {
    expect(nextWordMilestone(record, total)?.key ?? null).toBe(key);
  });
});

describe("checkWordMilestone", () => {
  beforeEach(() => {
    let stored: unknown = null;
    core = fakeCore({
      get_project: () => ({ id: "p", milestones: stored }),
      update_project: (args: Record<string, unknown>) => {
        stored = (args.input as { milestones: string }).milestones;
        return { id: "p" };
      },
    });
  });

  it("a jump from 0 to 12,000 words shows 10k, 5k and 1k over three saves, each stored once", async () => {
    const titles = [];
    for (let i = 0; i < 4; i += 1) titles.push((await checkWordMilestone("p", 12000))?.title ?? null);
    expect(titles).toEqual(["10,000 Words!", "5,000 Words!", "First 1,000 Words!", null]);
    const writes = core.calls.filter((c) => c.command === "update_project");
    expect(writes).toHaveLength(3);
    const last = JSON.parse((writes[2].args.input as { milestones: string }).milestones) as Record<string, string>;
    expect(Object.keys(last).sort()).toEqual(["first_10000_words", "first_1000_words", "first_5000_words"]);
    expect(last.first_1000_words).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it("returns the event even when it cannot be stored", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    core.answers.set("update_project", new Failure("disk full"));
    expect((await checkWordMilestone("p", 1500))?.stat).toBe(`${(1500).toLocaleString()} words`);
  });

  it("the first export is celebrated once", async () => {
    expect((await checkFirstExportMilestone("p"))?.title).toBe("First Export!");
    expect(await checkFirstExportMilestone("p")).toBeNull();
  });
});
