// The per-chapter detail of the report: one row per chapter, one open at a time with its measures,
// the sentence-length buckets and, after an AI run, the passages the model flagged and a re-run.
import { ChevronDown, ChevronRight, Loader2, RefreshCw, ScrollText } from "lucide-react";
import { useState } from "react";
import { Bar, BarChart, ResponsiveContainer, Tooltip as ChartTooltip, XAxis, YAxis } from "recharts";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import { Tooltip } from "../../../components/ui/tooltip";
import { useRootFontSize } from "../../../lib/appearance/use-root-font-size";
import { axisColor, chartColor, tooltipStyle, tooltipTextStyle } from "./chart-style";
import type { ChapterReview, ReviewReport } from "./review-types";

const cut = (text: string) => (text.length > 200 ? `${text.slice(0, 200)}...` : text);

function Fact({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div>
      <dt className="text-xs text-muted-foreground">{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

function BucketChart({ chapter }: { chapter: ChapterReview }) {
  const rootFontSize = useRootFontSize();
  const { buckets } = chapter.sentenceStats;
  const data = [
    { label: "1-5", count: buckets.veryShort },
    { label: "6-10", count: buckets.short },
    { label: "11-20", count: buckets.medium },
    { label: "21-35", count: buckets.long },
    { label: "36+", count: buckets.veryLong },
  ];
  const tick = { fill: axisColor, fontSize: rootFontSize * 0.625 };
  return (
    <div className="h-[120px] w-full max-w-sm" data-testid="bucket-chart">
      <ResponsiveContainer width="100%" height="100%">
        <BarChart data={data} margin={{ top: 4, right: 8, bottom: 0, left: -20 }}>
          <XAxis dataKey="label" tick={tick} stroke={axisColor} />
          {/* Three ticks fit the small chart; with more, the axis drops one and reads 0, 2, 4, 8. */}
          <YAxis allowDecimals={false} tickCount={3} tick={tick} stroke={axisColor} />
          <ChartTooltip
            cursor={{ fill: "hsl(var(--muted))" }}
            contentStyle={tooltipStyle(rootFontSize)}
            itemStyle={tooltipTextStyle(rootFontSize)}
            formatter={(value) => [String(value), "Sentences"]}
          />
          <Bar dataKey="count" fill={chartColor(1)} radius={[3, 3, 0, 0]} isAnimationActive={false} />
        </BarChart>
      </ResponsiveContainer>
    </div>
  );
}

interface OpenChapterProps {
  chapter: ChapterReview;
  aiAugmented: boolean;
  rerunning: boolean;
  rerunDisabled: boolean;
  onRerun: () => void;
}

function OpenChapter({ chapter, aiAugmented, rerunning, rerunDisabled, onRerun }: OpenChapterProps) {
  const { readability, pov, showVsTell, sentenceStats: s, passive } = chapter;
  const telling = chapter.aiShowVsTell?.findings ?? [];
  return (
    <div className="space-y-4 border-t bg-muted/30 px-4 py-3 text-sm" data-testid="chapter-open">
      <dl className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
        <Fact label="Reading ease:">
          {readability.fleschReadingEase} <span className="text-muted-foreground">({readability.audience})</span>
        </Fact>
        <Fact label="Grade level:">{readability.fleschKincaidGradeLevel.toFixed(1)}</Fact>
        <Fact label="POV:">
          {pov.dominant}
          {pov.isMixed ? <span className="text-warning-strong"> (mixed)</span> : null}{" "}
          <span className="text-muted-foreground">
            ({pov.firstPerson} / {pov.secondPerson} / {pov.thirdPerson} 1st/2nd/3rd)
          </span>
        </Fact>
        <Fact label="Show vs tell:">
          <span className={showVsTell.score < -15 ? "text-warning-strong" : showVsTell.score > 15 ? "text-success-strong" : ""}>
            {showVsTell.label}
          </span>{" "}
          <span className="text-muted-foreground">(score {showVsTell.score})</span>
        </Fact>
        <Fact label="Sentence range:">
          {s.shortest}–{s.longest} words ({s.total} total)
        </Fact>
        <Fact label="Sentence rhythm:">
          <span className={s.varianceLabel === "monotone" ? "text-warning-strong" : s.varianceLabel === "varied" ? "text-success-strong" : ""}>
            {s.varianceLabel}
          </span>{" "}
          <span className="text-muted-foreground">(stddev {s.variance})</span>
        </Fact>
        <Fact label="Passive:">
          {passive.passiveSentences}/{passive.totalSentences} sentences
        </Fact>
      </dl>
      <BucketChart chapter={chapter} />
      {passive.samples.length > 0 ? (
        <div>
          <h4 className="text-xs font-medium text-muted-foreground">Passive samples:</h4>
          <ul className="mt-1 list-disc space-y-1 pl-5">
            {passive.samples.map((sample, i) => (
              <li key={i} className="[overflow-wrap:anywhere]">
                {cut(sample)}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
      {telling.length > 0 ? (
        <div>
          <h4 className="text-xs font-medium text-muted-foreground">AI-flagged telling passages</h4>
          <ul className="mt-1 space-y-2">
            {telling.map((finding, i) => (
              <li key={i} className="border-l-2 border-warning pl-3">
                <p className="italic [overflow-wrap:anywhere]">"{cut(finding.excerpt)}"</p>
                {finding.note ? <p className="text-xs text-muted-foreground">{finding.note}</p> : null}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
      {aiAugmented ? (
        <div className="flex flex-wrap items-center gap-3">
          <Tooltip content="Re-run AI cliché + show-vs-tell on just this chapter" side="top">
            <span>
              <Button variant="outline" size="sm" onClick={onRerun} disabled={rerunning || rerunDisabled}>
                {rerunning ? <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden="true" /> : <RefreshCw className="h-3.5 w-3.5" aria-hidden="true" />}
                {rerunning ? "Re-running..." : "Re-run AI on this chapter"}
              </Button>
            </span>
          </Tooltip>
          <p className="text-xs text-muted-foreground">Edited this chapter? Refresh the AI findings without re-running the whole manuscript.</p>
        </div>
      ) : null}
    </div>
  );
}

interface ChapterDetailProps {
  report: ReviewReport;
  rerunning: ReadonlySet<string>;
  /** Yes while a whole-manuscript AI run is busy: chapter re-runs wait for it. */
  aiRunning: boolean;
  onRerun: (chapterId: string) => void;
}

export function ChapterDetailCard({ report, rerunning, aiRunning, onRerun }: ChapterDetailProps) {
  const [openId, setOpenId] = useState<string | null>(null);
  return (
    <Card
      title={
        <>
          <ScrollText className="h-4 w-4" aria-hidden="true" />
          Per-Chapter Detail
        </>
      }
      data-testid="review-chapters"
    >
      <p className="mb-3 text-sm text-muted-foreground">
        Click a chapter to expand. Look for outliers — a chapter with much higher passive %, a sudden POV switch, or a sentence-length crash
        relative to its neighbors.
      </p>
      <ul className="overflow-hidden rounded-md border">
        {report.perChapter.map((chapter) => {
          const open = chapter.chapterId === openId;
          return (
            <li key={chapter.chapterId} className="border-b last:border-b-0" data-testid="chapter-row">
              <button
                type="button"
                aria-expanded={open}
                className={`flex w-full flex-wrap items-center gap-x-4 gap-y-1 px-4 py-2 text-left text-sm hover:bg-muted/60 ${open ? "bg-muted/60" : ""}`}
                onClick={() => setOpenId(open ? null : chapter.chapterId)}
              >
                {open ? <ChevronDown className="h-4 w-4 shrink-0" aria-hidden="true" /> : <ChevronRight className="h-4 w-4 shrink-0" aria-hidden="true" />}
                <span className="min-w-0 flex-1 truncate font-medium">{chapter.chapterTitle}</span>
                <span className="text-muted-foreground tabular-nums">{chapter.wordCount.toLocaleString()} words</span>
                <span className="tabular-nums">grade {chapter.readability.fleschKincaidGradeLevel.toFixed(1)}</span>
                <span className={`tabular-nums ${chapter.passive.passivePct > 20 ? "text-warning-strong" : ""}`}>
                  {chapter.passive.passivePct}% passive
                </span>
                <span className="tabular-nums">{chapter.dialogue.dialoguePct}% dialogue</span>
                <span className="tabular-nums">{chapter.sentenceStats.averageLength} avg</span>
              </button>
              {open ? (
                <OpenChapter
                  chapter={chapter}
                  aiAugmented={report.aiAugmented === true}
                  rerunning={rerunning.has(chapter.chapterId)}
                  rerunDisabled={aiRunning}
                  onRerun={() => onRerun(chapter.chapterId)}
                />
              ) : null}
            </li>
          );
        })}
      </ul>
    </Card>
  );
}
