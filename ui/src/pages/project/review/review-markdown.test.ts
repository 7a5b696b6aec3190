import { describe, expect, it } from "vitest";
import { GOLDEN_CHARACTERS, GOLDEN_NODES } from "./golden-fixture";
import { formatReviewMarkdown } from "./review-markdown";
import goldenMarkdown from "./review-markdown.golden.md?raw";
import { buildReviewReport } from "./review-report";
import type { ReviewReport } from "./review-types";

const GENERATED_AT = "2026-03-04T05:06:07.000Z";

/** The golden manuscript's report after an AI run, with a sample holding a table bar. */
function goldenReport(): ReviewReport {
  const report = buildReviewReport(GOLDEN_NODES, GOLDEN_CHARACTERS);
  report.generatedAt = GENERATED_AT;
  report.project.cliches.topFindings[0].sample = "left | right";
  const [first, second] = report.perChapter;
  first.aiCliches = { chapterId: "n1", findings: [{ phrase: "Salt-Bitten Dawn", sample: "a salt-bitten dawn" }, { phrase: "waved back" }], failed: false };
  second.aiCliches = { chapterId: "n2", findings: [{ phrase: "salt-bitten dawn" }], failed: false };
  first.aiShowVsTell = {
    chapterId: "n1",
    findings: [
      { excerpt: "The harbour was quiet.", note: "States the mood." },
      { excerpt: `${"w".repeat(205)}`, note: "" },
    ],
    failed: false,
  };
  return { ...report, aiAugmented: true, aiFailedChapters: 0 };
}

describe("formatReviewMarkdown", () => {
  it("writes the whole report in its fixed layout", () => {
    const golden = goldenMarkdown.replace(
      "<generated>",
      new Date(GENERATED_AT).toLocaleString(),
    );
    expect(formatReviewMarkdown(goldenReport(), "Moon") + "\n").toBe(golden);
  });

  it("leaves out the optional sections of an empty report and says no cliché was found", () => {
    const text = formatReviewMarkdown(buildReviewReport([], []), "Empty");
    expect(text.match(/^#+ .*/gm)).toEqual(["# Review Report — Empty", "## Project vitals", "## Sense balance", "## Clichés", "## Per-chapter detail"]);
    expect(text).toContain("Manuscript: 0 chapters, 0 words");
    expect(text).toContain("_No sensory words detected._");
    expect(text).toContain("_No clichés from the curated dictionary detected._");
  });
});
