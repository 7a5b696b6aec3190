// The report's cards about the cast: screen time, the presence heatmap and co-occurring pairs.
import { Grid3x3, Users, UsersRound } from "lucide-react";
import { Bar, BarChart, ResponsiveContainer, Tooltip as ChartTooltip, XAxis, YAxis } from "recharts";
import { Card } from "../../../components/ui/card";
import { useRootFontSize } from "../../../lib/appearance/use-root-font-size";
import { axisColor, chartColor, tooltipStyle, tooltipTextStyle } from "./chart-style";
import { heatColor, plural } from "./review-format";
import type { ReviewReport } from "./review-types";

const CHART_CHARACTERS = 12;
const PAIRS_SHOWN = 15;

export function ScreentimeCard({ report }: { report: ReviewReport }) {
  const rootFontSize = useRootFontSize();
  const rows = report.project.characterScreentime;
  if (rows.length === 0) return null;
  const data = rows.slice(0, CHART_CHARACTERS).map((row) => ({ name: row.characterName, chapters: row.chaptersAppeared }));
  const axisText = { fill: axisColor, fontSize: rootFontSize * 0.6875 };
  return (
    <Card
      title={
        <>
          <Users className="h-4 w-4" aria-hidden="true" />
          Character Screentime
        </>
      }
      data-testid="review-screentime"
    >
      <div style={{ height: data.length * 28 + 40 }}>
        <ResponsiveContainer width="100%" height="100%">
          <BarChart data={data} layout="vertical" margin={{ top: 4, right: 16, bottom: 4, left: 8 }}>
            <XAxis type="number" allowDecimals={false} tick={axisText} stroke={axisColor} />
            <YAxis type="category" dataKey="name" width={120} tick={axisText} stroke={axisColor} />
            <ChartTooltip
              cursor={{ fill: "hsl(var(--muted))" }}
              contentStyle={tooltipStyle(rootFontSize)}
              itemStyle={tooltipTextStyle(rootFontSize)}
              formatter={(value) => [String(value), "Chapters"]}
            />
            <Bar dataKey="chapters" fill={chartColor(1)} radius={[0, 4, 4, 0]} isAnimationActive={false} />
          </BarChart>
        </ResponsiveContainer>
      </div>
      <p className="mt-3 mb-1 text-sm text-muted-foreground">Listed by chapters appeared. Full table:</p>
      <div className="max-h-64 overflow-auto rounded-md border">
        <table className="w-full text-sm" data-testid="screentime-table">
          <thead className="sticky top-0 bg-muted text-left text-xs text-muted-foreground">
            <tr>
              <th className="px-3 py-1.5 font-medium">Character</th>
              <th className="px-3 py-1.5 text-right font-medium">Chapters</th>
              <th className="px-3 py-1.5 text-right font-medium">Mentions</th>
              <th className="px-3 py-1.5 text-right font-medium">Words (approx)</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.characterId} className="border-t">
                <td className="px-3 py-1.5 [overflow-wrap:anywhere]">{row.characterName}</td>
                <td className="px-3 py-1.5 text-right tabular-nums">{row.chaptersAppeared}</td>
                <td className="px-3 py-1.5 text-right tabular-nums">{row.totalMentions}</td>
                <td className="px-3 py-1.5 text-right tabular-nums">{row.approxWordsInScene.toLocaleString()}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Card>
  );
}

export function HeatmapCard({ report }: { report: ReviewReport }) {
  const { characters, chapters, rows } = report.project.presenceMatrix;
  if (characters.length === 0 || chapters.length === 0) return null;
  const largest = Math.max(1, ...rows.flat());
  return (
    <Card
      title={
        <>
          <Grid3x3 className="h-4 w-4" aria-hidden="true" />
          Presence Heatmap
        </>
      }
      data-testid="review-heatmap"
    >
      <p className="mb-3 text-sm text-muted-foreground">Where each character appears across your manuscript. Darker = more mentions. Empty = absent.</p>
      <div className="overflow-x-auto">
        <table className="border-separate border-spacing-0.5 text-xs">
          <thead>
            <tr>
              <th />
              {chapters.map((chapter, j) => (
                <th key={chapter.id} title={chapter.title} className="min-w-6 px-0.5 text-center font-normal text-muted-foreground tabular-nums">
                  {j + 1}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {characters.map((character, i) => (
              <tr key={character.id}>
                <th scope="row" className="max-w-40 truncate pr-2 text-left font-medium">
                  {character.name}
                </th>
                {chapters.map((chapter, j) => {
                  const count = rows[i][j];
                  const hover = `${character.name} in "${chapter.title}": ${count === 0 ? "absent" : `${count} ${plural(count, "mention")}`}`;
                  return (
                    <td
                      key={chapter.id}
                      title={hover}
                      aria-label={hover}
                      data-testid="heat-cell"
                      className="h-6 min-w-6 rounded-sm border border-border/60"
                      style={{ backgroundColor: heatColor(count, largest) }}
                    />
                  );
                })}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Card>
  );
}

export function CoOccurrenceCard({ report }: { report: ReviewReport }) {
  const pairs = report.project.coOccurrence.slice(0, PAIRS_SHOWN);
  if (pairs.length === 0) return null;
  return (
    <Card
      title={
        <>
          <UsersRound className="h-4 w-4" aria-hidden="true" />
          Character Co-occurrence
        </>
      }
      data-testid="review-cooccurrence"
    >
      <p className="mb-3 text-sm text-muted-foreground">
        Pairs of characters that share screen time. Useful for spotting subplots and primary relationship anchors.
      </p>
      <ul className="grid gap-x-6 gap-y-1 text-sm sm:grid-cols-2">
        {pairs.map((pair) => (
          <li key={`${pair.characterAId}-${pair.characterBId}`} className="flex items-center gap-2 border-b py-1 last:border-b-0">
            <span className="min-w-0 flex-1 [overflow-wrap:anywhere]">
              {pair.characterAName} ↔ {pair.characterBName}
            </span>
            <span className="rounded-full border px-2 text-xs text-muted-foreground tabular-nums">{pair.sharedChapters} ch</span>
          </li>
        ))}
      </ul>
    </Card>
  );
}
