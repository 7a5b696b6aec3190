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
    ["one under a held one counts as held", 12000, { first_10000_words: "t" }, null],
    ["one above a held one is still to reach", 6000, { first_1000_words: "t" }, "first_5000_words"],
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

  const stored = () => {
    const writes = core.calls.filter((c) => c.command === "update_project");
    return JSON.parse((writes.at(-1)?.args.input as { milestones: string }).milestones) as Record<string, string>;
  };

  it("a jump from 0 to 12,000 words is announced once, as 10k, and stores 1k and 5k with it", async () => {
    const titles = [];
    for (let i = 0; i < 3; i += 1) titles.push((await checkWordMilestone("p", 12000))?.title ?? null);
    expect(titles).toEqual(["10,000 Words!", null, null]);
    expect(core.calls.filter((c) => c.command === "update_project")).toHaveLength(1);
    const record = stored();
    expect(Object.keys(record).sort()).toEqual(["first_10000_words", "first_1000_words", "first_5000_words"]);
    expect(record.first_1000_words).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(new Set(Object.values(record)).size).toBe(1);
  });

  it("checks started together keep each other's keys", async () => {
    const [word, exported] = await Promise.all([checkWordMilestone("p", 1200), checkFirstExportMilestone("p")]);
    expect([word?.key, exported?.key]).toEqual(["first_1000_words", "first_export"]);
    expect(Object.keys(stored()).sort()).toEqual(["first_1000_words", "first_export"]);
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
