// The report's cards about the prose: vitals, sense balance, crutch words, repeated phrases and
// clichés.
import { Activity, Eye, Quote, Repeat, Type } from "lucide-react";
import { Cell, Pie, PieChart, ResponsiveContainer, Tooltip as ChartTooltip } from "recharts";
import { Card } from "../../../components/ui/card";
import { Tooltip } from "../../../components/ui/tooltip";
import { useRootFontSize } from "../../../lib/appearance/use-root-font-size";
import { chartColor, tooltipStyle, tooltipTextStyle } from "./chart-style";
import { aiClicheCounts } from "./review-markdown";
import { SENSES, VITALS, dominantSense, plural, rangeStanding, senseShare, vitalHover } from "./review-format";
import type { ReviewReport } from "./review-types";

const cardTitle = (Icon: typeof Activity, text: string) => (
  <>
    <Icon className="h-4 w-4" aria-hidden="true" />
    {text}
  </>
);

const Badge = ({ children }: { children: React.ReactNode }) => (
  <span className="rounded-full border px-2 py-0.5 text-xs font-normal text-muted-foreground">{children}</span>
);

export function VitalsCard({ report }: { report: ReviewReport }) {
  const { rollup } = report.project;
  return (
    <Card title={cardTitle(Activity, "Project Vitals")} data-testid="review-vitals">
      <ul className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-5">
        {VITALS.map((vital) => {
          const value = rollup[vital.field];
          const outside = rangeStanding(value, vital) !== "in";
          return (
            <Tooltip key={vital.field} content={vitalHover(value, vital)} side="bottom">
              <li tabIndex={0} className="rounded-md border bg-background p-3" data-testid="review-vital" data-outside={outside || undefined}>
                <p className="text-xs text-muted-foreground">{vital.label}</p>
                <p className={`text-2xl font-semibold tabular-nums ${outside ? "text-warning-strong" : ""}`}>{vital.format(value)}</p>
                <p className="mt-1 text-xs text-muted-foreground">{vital.baseline}</p>
              </li>
            </Tooltip>
          );
        })}
      </ul>
    </Card>
  );
}

export function SenseCard({ report }: { report: ReviewReport }) {
  const rootFontSize = useRootFontSize();
  const senses = report.project.sensesTotal;
  if (senses.total === 0) {
    return (
      <Card title={cardTitle(Eye, "Sense Balance")} data-testid="review-senses">
        <p className="text-sm text-muted-foreground">No sensory words detected.</p>
      </Card>
    );
  }
  const data = SENSES.map((sense, i) => ({
    name: sense.label,
    value: senses[sense.key],
    share: senseShare(senses, sense.key),
    fill: chartColor((i + 1) as 1 | 2 | 3 | 4 | 5),
  }));
  const sight = senseShare(senses, "sight");
  const top = dominantSense(senses);
  return (
    <Card title={cardTitle(Eye, "Sense Balance")} data-testid="review-senses">
      <div className="flex flex-wrap items-center gap-6">
        <div className="h-[160px] w-[160px]">
          <ResponsiveContainer width="100%" height={160}>
            <PieChart>
              <Pie data={data} dataKey="value" nameKey="name" innerRadius={40} outerRadius={70} paddingAngle={1} isAnimationActive={false}>
                {data.map((entry) => (
                  <Cell key={entry.name} fill={entry.fill} stroke="hsl(var(--card))" />
                ))}
              </Pie>
              <ChartTooltip
                contentStyle={tooltipStyle(rootFontSize)}
                itemStyle={tooltipTextStyle(rootFontSize)}
                formatter={(value, name) => [`${String(value)} (${data.find((d) => d.name === name)?.share ?? 0}%)`, String(name)]}
              />
            </PieChart>
          </ResponsiveContainer>
        </div>
        <ul className="min-w-40 space-y-1 text-sm">
          {data.map((entry) => (
            <li key={entry.name} className="flex items-center gap-2">
              <span className="h-2.5 w-2.5 rounded-full" style={{ backgroundColor: entry.fill }} aria-hidden="true" />
              <span className="flex-1">{entry.name}</span>
              <span className="tabular-nums">{entry.value}</span>
              <span className="w-10 text-right text-muted-foreground tabular-nums">{entry.share}%</span>
            </li>
          ))}
        </ul>
      </div>
      {sight > 75 ? (
        <p className="mt-3 text-sm text-warning-strong">
          Sight dominates ({sight}%). Consider weaving in more sound, smell, and touch to make scenes feel more embodied.
        </p>
      ) : null}
      {top.key !== "sight" ? <p className="mt-3 text-sm text-muted-foreground">{top.label} is your most-used sense — distinctive choice.</p> : null}
    </Card>
  );
}

export function CrutchCard({ report }: { report: ReviewReport }) {
  const crutches = report.project.crutches.slice(0, 10);
  if (crutches.length === 0) return null;
  return (
    <Card
      title={
        <>
          {cardTitle(Type, "Crutch Words")}
          <Badge>top {crutches.length}</Badge>
        </>
      }
      data-testid="review-crutches"
    >
      <p className="mb-3 text-sm text-muted-foreground">
        Content words you use most often (after filtering common stopwords). Authors recognize their own crutches instantly. Aim to vary the
        words appearing high and in many chapters. Words marked <span className="font-medium text-chart-4">signature</span> are
        setting-specific vocabulary (place names, factions, jargon), ranked lower since their frequency reflects your subject rather than a
        prose habit.
      </p>
      <ul className="text-sm">
        {crutches.map((crutch) => (
          <li key={crutch.word} className="flex items-center gap-2 border-b py-1 last:border-b-0">
            <span className="min-w-0 flex-1 truncate font-medium">{crutch.word}</span>
            {crutch.domainSpecific ? (
              <span className="rounded border border-chart-4/40 px-1.5 text-xs text-chart-4">signature</span>
            ) : null}
            <span className="w-12 text-right tabular-nums">{crutch.count}×</span>
            <span className="w-16 text-right text-muted-foreground tabular-nums">{crutch.per1000}/1k</span>
            <span className="w-10 text-right text-muted-foreground tabular-nums">{crutch.chaptersAppeared}ch</span>
          </li>
        ))}
      </ul>
    </Card>
  );
}

function PhraseList({ heading, phrases }: { heading: string; phrases: ReviewReport["project"]["phrases"]["bigrams"] }) {
  return (
    <div>
      <h3 className="mb-1 text-sm font-medium">{heading}</h3>
      {phrases.length === 0 ? (
        <p className="text-sm text-muted-foreground">None above threshold.</p>
      ) : (
        <ul className="text-sm">
          {phrases.map((p) => (
            <li key={p.phrase} className="flex gap-2 border-b py-1 last:border-b-0">
              <span className="min-w-0 flex-1 [overflow-wrap:anywhere]">{p.phrase}</span>
              <span className="tabular-nums">{p.count}×</span>
              <span className="w-10 text-right text-muted-foreground tabular-nums">{p.chaptersAppeared}ch</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function PhrasesCard({ report }: { report: ReviewReport }) {
  const { bigrams, trigrams } = report.project.phrases;
  if (bigrams.length === 0 && trigrams.length === 0) return null;
  return (
    <Card title={cardTitle(Repeat, "Repeated Phrases")} data-testid="review-phrases">
      <p className="mb-3 text-sm text-muted-foreground">
        Multi-word patterns you've reached for repeatedly. Whereas Crutches surfaces single overused words, this catches "the faint glow",
        "her voice rose" — set pieces the author keeps reusing. Min 4 occurrences for 2-word phrases, 3 for 3-word.
      </p>
      <div className="grid gap-6 sm:grid-cols-2">
        <PhraseList heading="2-word phrases" phrases={bigrams} />
        <PhraseList heading="3-word phrases" phrases={trigrams} />
      </div>
    </Card>
  );
}

export function ClichesCard({ report }: { report: ReviewReport }) {
  const { cliches } = report.project;
  const allAiFound = report.aiAugmented ? aiClicheCounts(report) : [];
  const aiFound = allAiFound.slice(0, 20);
  return (
    <Card
      title={
        <>
          {cardTitle(Quote, "Clichés")}
          {cliches.total > 0 ? (
            <Badge>
              {cliches.total} dictionary {plural(cliches.total, "match", "matches")} · {cliches.distinct} distinct
            </Badge>
          ) : null}
          {aiFound.length > 0 ? <Badge>+ {allAiFound.length} AI-found</Badge> : null}
        </>
      }
      data-testid="review-cliches"
    >
      {cliches.total === 0 && aiFound.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          No clichés from the curated dictionary detected. Click <strong>Run with AI</strong> to run the LLM-based scan that catches
          context-specific stock phrases the dictionary doesn't cover.
        </p>
      ) : (
        <div className="space-y-5">
          {cliches.total > 0 ? (
            <section>
              <h3 className="text-sm font-medium">Dictionary matches</h3>
              <p className="mb-2 text-xs text-muted-foreground">Stock phrases matched against the curated dictionary of common English clichés.</p>
              <ul className="text-sm" data-testid="dictionary-cliches">
                {cliches.topFindings.map((finding) => (
                  <li key={finding.cliche} className="border-b py-1.5 last:border-b-0">
                    <div className="flex gap-2">
                      <span className="min-w-0 flex-1 font-medium">{finding.cliche}</span>
                      <span className="tabular-nums">{finding.count}×</span>
                    </div>
                    <p className="text-xs text-muted-foreground italic [overflow-wrap:anywhere]">"{finding.sample}"</p>
                  </li>
                ))}
              </ul>
            </section>
          ) : null}
          {aiFound.length > 0 ? (
            <section>
              <h3 className="text-sm font-medium">AI-found clichés (Tier 2)</h3>
              <p className="mb-2 text-xs text-muted-foreground">Context-specific stock phrases the dictionary missed. Quality varies with model size.</p>
              <ul className="text-sm" data-testid="ai-cliches">
                {aiFound.map((found) => (
                  <li key={found.phrase} className="border-b py-1.5 last:border-b-0">
                    <div className="flex gap-2">
                      <span className="min-w-0 flex-1 font-medium">{found.phrase}</span>
                      {found.chapters > 1 ? <span className="text-xs text-muted-foreground">{found.chapters}ch</span> : null}
                      <span className="tabular-nums">{found.count}×</span>
                    </div>
                    {found.sample ? <p className="text-xs text-muted-foreground italic [overflow-wrap:anywhere]">"{found.sample}"</p> : null}
                  </li>
                ))}
              </ul>
            </section>
          ) : null}
        </div>
      )}
    </Card>
  );
}
