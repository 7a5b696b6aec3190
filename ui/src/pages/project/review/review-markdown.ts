// The review report as a Markdown document, for the clipboard and the downloaded file.
import { SENSES, plural, senseShare } from "./review-format";
import type { ReviewReport } from "./review-types";

const EXCERPT_LIMIT = 200;

const cut = (text: string, limit: number) => (text.length > limit ? `${text.slice(0, limit)}...` : text);
const escapeCell = (text: string) => text.replace(/\|/g, "\\|");

/** Every AI cliché finding of the report grouped by lower-cased phrase, most found first. */
export function aiClicheCounts(report: ReviewReport): { phrase: string; count: number; sample?: string; chapters: number }[] {
  const groups = new Map<string, { count: number; sample?: string; titles: Set<string> }>();
  for (const chapter of report.perChapter) {
    for (const finding of chapter.aiCliches?.findings ?? []) {
      const key = finding.phrase.toLowerCase();
      let group = groups.get(key);
      if (!group) {
        group = { count: 0, sample: finding.sample, titles: new Set() };
        groups.set(key, group);
      }
      group.count += 1;
      group.titles.add(chapter.chapterTitle);
    }
  }
  return [...groups]
    .map(([phrase, { count, sample, titles }]) => ({ phrase, count, sample, chapters: titles.size }))
    .sort((a, b) => b.count - a.count);
}

/** The report as Markdown, lines joined by a line feed. */
export function formatReviewMarkdown(report: ReviewReport, projectTitle: string): string {
  const { project, perChapter } = report;
  const { rollup } = project;
  const lines: string[] = [
    `# Review Report — ${projectTitle}`,
    "",
    `Generated: ${new Date(report.generatedAt).toLocaleString()}`,
    `Manuscript: ${report.chapterCount} ${plural(report.chapterCount, "chapter")}, ${report.totalWords.toLocaleString()} words`,
    "",
    "## Project vitals",
    "",
    `- **Average reading ease (Flesch):** ${rollup.avgReadabilityFleschReadingEase}`,
    `- **Average grade level (Flesch-Kincaid):** ${rollup.avgReadabilityGradeLevel}`,
    `- **Average passive sentences:** ${rollup.avgPassivePct}%`,
    `- **Average dialogue ratio:** ${rollup.avgDialoguePct}%`,
    `- **Average sentence length:** ${rollup.avgSentenceLength} words`,
    "",
    "## Sense balance",
    "",
  ];
  const senses = project.sensesTotal;
  if (senses.total === 0) lines.push("_No sensory words detected._");
  else for (const { key, label } of SENSES) lines.push(`- ${label}: ${senses[key]} (${senseShare(senses, key)}%)`);
  lines.push("");

  if (project.crutches.length > 0) {
    lines.push("## Crutch words (top 20)", "", "| Word | Count | Per 1k words | Chapters |", "|---|---:|---:|---:|");
    for (const c of project.crutches) lines.push(`| ${c.word} | ${c.count} | ${c.per1000} | ${c.chaptersAppeared} |`);
    lines.push("");
  }

  const { bigrams, trigrams } = project.phrases;
  if (bigrams.length > 0 || trigrams.length > 0) {
    lines.push("## Repeated phrases", "");
    for (const [heading, list] of [
      ["2-word phrases", bigrams],
      ["3-word phrases", trigrams],
    ] as const) {
      if (list.length === 0) continue;
      lines.push(`### ${heading}`, "", "| Phrase | Count | Chapters |", "|---|---:|---:|");
      for (const p of list) lines.push(`| ${p.phrase} | ${p.count} | ${p.chaptersAppeared} |`);
      lines.push("");
    }
  }

  lines.push("## Clichés", "");
  const { cliches } = project;
  if (cliches.total > 0) {
    lines.push(
      `${cliches.total} total ${plural(cliches.total, "match", "matches")} across ${cliches.distinct} distinct ${plural(cliches.distinct, "cliché")}.`,
      "",
      "| Cliché | Count | Sample |",
      "|---|---:|---|",
    );
    for (const f of cliches.topFindings) lines.push(`| ${f.cliche} | ${f.count} | ${escapeCell(f.sample)} |`);
    lines.push("");
  } else {
    lines.push("_No clichés from the curated dictionary detected._", "");
  }

  if (project.characterScreentime.length > 0) {
    lines.push("## Character screentime", "", "| Character | Chapters | Mentions | Approx. words |", "|---|---:|---:|---:|");
    for (const s of project.characterScreentime) {
      lines.push(`| ${s.characterName} | ${s.chaptersAppeared} | ${s.totalMentions} | ${s.approxWordsInScene} |`);
    }
    lines.push("");
  }

  if (project.coOccurrence.length > 0) {
    lines.push("## Character co-occurrence (top 15)", "", "| Character A | Character B | Shared chapters |", "|---|---|---:|");
    for (const pair of project.coOccurrence.slice(0, 15)) {
      lines.push(`| ${pair.characterAName} | ${pair.characterBName} | ${pair.sharedChapters} |`);
    }
    lines.push("");
  }

  const aiFound = report.aiAugmented ? aiClicheCounts(report) : [];
  if (aiFound.length > 0) {
    lines.push("## AI-found clichés (Tier 2)", "", "| Phrase | Count |", "|---|---:|");
    for (const found of aiFound) lines.push(`| ${found.phrase} | ${found.count} |`);
    lines.push("");
  }

  lines.push("## Per-chapter detail", "");
  for (const c of perChapter) {
    const s = c.sentenceStats;
    lines.push(
      `### ${c.chapterTitle} (${c.wordCount.toLocaleString()} words)`,
      "",
      `- Reading ease: ${c.readability.fleschReadingEase} (${c.readability.audience})`,
      `- Grade level: ${c.readability.fleschKincaidGradeLevel}`,
      `- Passive: ${c.passive.passivePct}% (${c.passive.passiveSentences}/${c.passive.totalSentences} sentences)`,
      `- Dialogue: ${c.dialogue.dialoguePct}%`,
      `- Avg sentence length: ${s.averageLength} words (range: ${s.shortest}–${s.longest})`,
      `- Sentence rhythm: ${s.varianceLabel} (stddev ${s.variance})`,
      `- POV: ${c.pov.dominant}${c.pov.isMixed ? " (mixed)" : ""}`,
      `- Show vs tell: ${c.showVsTell.label} (score: ${c.showVsTell.score})`,
    );
    const telling = c.aiShowVsTell?.findings ?? [];
    if (telling.length > 0) {
      lines.push("- AI-flagged telling passages:");
      for (const t of telling) lines.push(`  - "${cut(t.excerpt, EXCERPT_LIMIT)}"${t.note ? ` _(${t.note})_` : ""}`);
    }
    lines.push("");
  }
  return lines.join("\n");
}
