// The small pure rules the review's screen and Markdown share: plurals, sense shares, the vitals'
// reference ranges, the heatmap colour and the diagnostics of an AI run.
import type { SenseCounts } from "../../../lib/text-stats/analyzers";
import { roundHalfUp } from "../../../lib/text-stats/sentence-stats";
import type { ReviewReport, ReviewRollup } from "./review-types";

export const plural = (n: number, one: string, many = `${one}s`) => (n === 1 ? one : many);

type SenseKey = Exclude<keyof SenseCounts, "total">;

export const SENSES: readonly { key: SenseKey; label: string }[] = [
  { key: "sight", label: "Sight" },
  { key: "sound", label: "Sound" },
  { key: "smell", label: "Smell" },
  { key: "taste", label: "Taste" },
  { key: "touch", label: "Touch" },
];

/** A sense's rounded share of all sense words, in percent (0 without any). */
export const senseShare = (senses: SenseCounts, key: SenseKey) =>
  senses.total === 0 ? 0 : roundHalfUp((senses[key] / senses.total) * 100);

/** The most-used sense; ties go to the earlier of Sight, Sound, Smell, Taste, Touch. */
export function dominantSense(senses: SenseCounts): { key: SenseKey; label: string } {
  return SENSES.reduce((best, sense) => (senses[sense.key] > senses[best.key] ? sense : best), SENSES[0]);
}

export interface Vital {
  field: keyof ReviewRollup;
  label: string;
  min: number;
  max: number;
  baseline: string;
  hover: string;
  format: (value: number) => string;
}

const oneDecimal = (value: number) => value.toFixed(1);

export const VITALS: readonly Vital[] = [
  {
    field: "avgReadabilityFleschReadingEase",
    label: "Reading ease",
    min: 60,
    max: 80,
    baseline: "Mainstream fiction typically 60–80",
    hover: "Flesch Reading Ease (higher = easier)",
    format: oneDecimal,
  },
  {
    field: "avgReadabilityGradeLevel",
    label: "Grade level",
    min: 6,
    max: 10,
    baseline: "Mainstream fiction typically grade 6–10",
    hover: "Flesch-Kincaid grade (lower = easier)",
    format: oneDecimal,
  },
  {
    field: "avgPassivePct",
    label: "Passive sentences",
    min: 5,
    max: 15,
    baseline: "Published fiction typically 5–15%",
    hover: "Sentences with passive constructions, avg across chapters",
    format: (value) => `${value}%`,
  },
  {
    field: "avgDialoguePct",
    label: "Dialogue",
    min: 25,
    max: 45,
    baseline: "Commercial fiction typically 25–45%",
    hover: "Words inside quotes vs narrative, avg across chapters",
    format: (value) => `${value}%`,
  },
  {
    field: "avgSentenceLength",
    label: "Sentence length",
    min: 12,
    max: 20,
    baseline: "Modern fiction typically 12–20 words",
    hover: "Average words per sentence",
    format: (value) => String(value),
  },
];

/** Where a value stands against its range: both ends belong to the range. */
export function rangeStanding(value: number, vital: Pick<Vital, "min" | "max">): "below" | "in" | "above" {
  if (value < vital.min) return "below";
  if (value > vital.max) return "above";
  return "in";
}

/** The hover text of a vital tile. */
export function vitalHover(value: number, vital: Vital): string {
  const standing = rangeStanding(value, vital);
  return standing === "in"
    ? vital.hover
    : `${vital.hover}. Your number is ${standing} the typical range — worth a look, not necessarily a problem.`;
}

/** The colour of a heatmap cell; transparent for an absent character. */
export function heatColor(count: number, largest: number): string {
  if (count === 0) return "transparent";
  const alpha = 0.15 + Math.min(1, count / Math.max(1, largest)) * 0.85;
  return `rgba(6, 182, 212, ${alpha.toFixed(2)})`;
}

export interface DiagnosticEntry {
  chapterTitle: string;
  analyzer: "cliché" | "show-vs-tell";
  message: string;
  rawSample?: string;
  hard: boolean;
}

/** Every AI result of the report that carries an error message, in chapter order. */
export function aiDiagnostics(report: ReviewReport): DiagnosticEntry[] {
  const entries: DiagnosticEntry[] = [];
  for (const chapter of report.perChapter) {
    for (const [analyzer, result] of [
      ["cliché", chapter.aiCliches],
      ["show-vs-tell", chapter.aiShowVsTell],
    ] as const) {
      if (!result?.errorMessage) continue;
      entries.push({
        chapterTitle: chapter.chapterTitle,
        analyzer,
        message: result.errorMessage,
        rawSample: result.rawResponseSample,
        hard: result.failed,
      });
    }
  }
  return entries;
}

/** The diagnostics as one text for the clipboard. */
export function diagnosticsText(entries: readonly DiagnosticEntry[]): string {
  const block = (entry: DiagnosticEntry, label: string) =>
    [
      `--- ${label} ---`,
      `Chapter: ${entry.chapterTitle}`,
      `Analyzer: ${entry.analyzer}`,
      `Error: ${entry.message}`,
      ...(entry.rawSample ? ["Raw response sample (first 500 chars):", entry.rawSample] : []),
    ].join("\n");
  const hard = entries.filter((entry) => entry.hard).map((entry, i) => block(entry, `Hard failure ${i + 1}`));
  const salvaged = entries.filter((entry) => !entry.hard).map((entry, i) => block(entry, `Salvage ${i + 1}`));
  return [
    ["=== HARD FAILURES (no findings) ===", ...hard].join("\n\n"),
    ["=== SALVAGED (findings recovered from truncated JSON) ===", ...salvaged].join("\n\n"),
  ].join("\n\n");
}

/** The notice after an AI run or a chapter re-run failed as a whole. */
export function aiFailureNotice(error: unknown, fallback: string): string {
  const message = error instanceof Error && error.message ? error.message : fallback;
  return message.includes("provider is not running") || message.includes("Connection failed")
    ? "AI provider isn't running. Start Ollama or LM Studio and try again."
    : message;
}

/** The file name of the downloaded report. */
export const reportFileName = (title: string) => `${title === "" ? "review" : title}-report.md`;
