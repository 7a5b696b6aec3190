// "Emotional Arc": the intensity of every scene in outline order, each point in its emotion's colour,
// with the button that asks the model for every scene's emotion.
import { Activity, Loader2, Sparkles } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { CartesianGrid, Line, LineChart, ReferenceLine, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { Card } from "../../../components/ui/card";
import { arcPoints, hasArcData, type ArcPoint } from "./emotional-arc";
import { EMOTIONS, emotionColor, emotionLabel } from "../../../lib/outline/emotions";
import type { Outline } from "./outline-model";

const axisColor = "hsl(var(--muted-foreground))";

interface DotProps {
  cx?: number;
  cy?: number;
  payload?: ArcPoint;
}

const dot = (radius: number) =>
  function ArcDot({ cx, cy, payload }: DotProps) {
    if (cx === undefined || cy === undefined || !payload) return <g />;
    return <circle cx={cx} cy={cy} r={radius} fill={emotionColor(payload.emotion)} stroke="hsl(var(--card))" strokeWidth={2} />;
  };

function ArcTooltip({ active, payload }: { active?: boolean; payload?: ReadonlyArray<{ payload?: ArcPoint }> }) {
  const point = active ? payload?.[0]?.payload : undefined;
  if (!point) return null;
  return (
    <div className="max-w-64 rounded-md border bg-popover px-3 py-2 text-xs text-popover-foreground shadow-md">
      <p className="font-semibold">Scene {point.number}</p>
      {point.title ? <p className="[overflow-wrap:anywhere]">{point.title}</p> : null}
      <p className="mt-1 flex items-center gap-1.5">
        <span className="h-2.5 w-2.5 rounded-full" style={{ backgroundColor: emotionColor(point.emotion) }} />
        {emotionLabel(point.emotion)}
      </p>
      <p>Intensity: {point.intensity}/10</p>
    </div>
  );
}

export interface EmotionalArcChartProps {
  outline: Outline;
  analysing: boolean;
  /** Yes while the button cannot start an analysis (another AI operation runs). */
  analyseDisabled: boolean;
  onAnalyse: () => void;
}

export function EmotionalArcChart({ outline, analysing, analyseDisabled, onAnalyse }: EmotionalArcChartProps) {
  const points = arcPoints(outline);
  const action = (
    <Button variant="outline" size="sm" onClick={onAnalyse} disabled={analysing || analyseDisabled}>
      {analysing ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Sparkles className="h-4 w-4 text-ai-strong" aria-hidden="true" />}
      {analysing ? "Analyzing..." : "Analyze with AI"}
    </Button>
  );
  if (!hasArcData(points)) {
    return (
      <Card
        title={
          <>
            <Activity className="h-4 w-4" aria-hidden="true" />
            Emotional Arc
          </>
        }
        description="Set emotional targets for each scene to visualize your story's emotional journey"
        action={action}
        data-testid="emotional-arc"
      >
        <div className="flex flex-col items-center gap-1 rounded-md border border-dashed py-8 text-center">
          <p className="text-sm font-medium">No emotional data yet</p>
          <p className="text-xs text-muted-foreground">Edit scenes to add emotional targets</p>
        </div>
      </Card>
    );
  }
  const labels = new Map(points.map((point) => [point.number, point.axisLabel]));
  return (
    <Card
      title={
        <>
          <Activity className="h-4 w-4" aria-hidden="true" />
          Emotional Arc
        </>
      }
      description="Track the emotional journey of your story across all scenes"
      action={action}
      data-testid="emotional-arc"
    >
      <div className="h-[280px] w-full" data-testid="emotional-arc-chart">
        <ResponsiveContainer width="100%" height={280}>
          <LineChart data={points} margin={{ top: 8, right: 16, bottom: 24, left: 0 }}>
            <CartesianGrid strokeDasharray="3 3" stroke="hsl(var(--border))" />
            <XAxis
              dataKey="number"
              tickFormatter={(value: number) => labels.get(value) ?? String(value)}
              tick={{ fill: axisColor, fontSize: 11 }}
              stroke={axisColor}
              label={{ value: "Scene", position: "insideBottom", offset: -16, fill: axisColor, fontSize: 12 }}
            />
            <YAxis
              domain={[0, 10]}
              ticks={[0, 2, 4, 6, 8, 10]}
              tick={{ fill: axisColor, fontSize: 11 }}
              stroke={axisColor}
              label={{ value: "Intensity", angle: -90, position: "insideLeft", offset: 16, fill: axisColor, fontSize: 12 }}
            />
            <ReferenceLine y={5} stroke={axisColor} strokeDasharray="4 4" />
            <Tooltip content={<ArcTooltip />} />
            <Line
              type="monotone"
              dataKey="intensity"
              stroke="hsl(var(--primary))"
              strokeWidth={3}
              dot={dot(6)}
              activeDot={dot(8)}
              isAnimationActive={false}
            />
          </LineChart>
        </ResponsiveContainer>
      </div>
      <ul className="mt-3 flex flex-wrap justify-center gap-x-4 gap-y-1.5" aria-label="Emotions">
        {EMOTIONS.map((emotion) => (
          <li key={emotion.key} className="flex items-center gap-1.5 text-xs text-muted-foreground">
            <span className="h-2.5 w-2.5 rounded-full" style={{ backgroundColor: emotionColor(emotion.key) }} />
            {emotion.label}
          </li>
        ))}
      </ul>
    </Card>
  );
}
