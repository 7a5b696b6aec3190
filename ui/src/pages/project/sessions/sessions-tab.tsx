// The Sessions tab: the book's statistics, suggested next steps, and the writing-session timer,
// whose session belongs to the workspace so it keeps running while the writer works elsewhere.
import {
  ArrowRight,
  BookOpen,
  Calendar,
  Camera,
  Clock,
  Compass,
  Download,
  FileText,
  GitBranch,
  Globe,
  Loader2,
  Map,
  Pause,
  Play,
  RotateCcw,
  Shield,
  Sparkles,
  StickyNote,
  Target,
  TrendingUp,
  Users,
  type LucideIcon,
} from "lucide-react";
import { useEffect, useState, useSyncExternalStore } from "react";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import type { ProjectStats } from "../../../core/records/project-stats";
import { countWords } from "../../../lib/word-count";
import { elapsedSeconds, formatElapsed, goalPercent, sessionWords, wordsPerMinute } from "../session-timer";
import type { WorkspaceTabProps } from "../tab-props";
import type { TabValue } from "../workspace-tabs";
import type { NextStep } from "./next-steps";
import { useSessionsData } from "./use-sessions-data";

const STAT_CARDS: Array<{ label: string; icon: LucideIcon; colour: string; value: (s: ProjectStats) => string }> = [
  { label: "Words", icon: BookOpen, colour: "text-primary", value: (s) => s.totalWords.toLocaleString() },
  { label: "Chapters", icon: BookOpen, colour: "text-sky-600 dark:text-sky-400", value: (s) => `${s.chaptersWithContent}/${s.chapterCount}` },
  { label: "Scenes", icon: Map, colour: "text-violet-600 dark:text-violet-400", value: (s) => String(s.sceneCount) },
  { label: "Characters", icon: Users, colour: "text-emerald-600 dark:text-emerald-400", value: (s) => String(s.characterCount) },
  { label: "World Items", icon: Globe, colour: "text-amber-600 dark:text-amber-400", value: (s) => String(s.worldbuildingCount) },
  { label: "Rules", icon: Shield, colour: "text-red-600 dark:text-red-400", value: (s) => String(s.consistencyCount) },
  { label: "Relationships", icon: GitBranch, colour: "text-pink-600 dark:text-pink-400", value: (s) => String(s.relationshipCount) },
  { label: "Timeline", icon: Calendar, colour: "text-indigo-600 dark:text-indigo-400", value: (s) => String(s.timelineEventCount) },
  { label: "Open Notes", icon: StickyNote, colour: "text-orange-600 dark:text-orange-400", value: (s) => String(s.unresolvedNotes) },
  { label: "Snapshots", icon: Camera, colour: "text-violet-600 dark:text-violet-400", value: (s) => String(s.snapshotCount) },
  { label: "Exports", icon: Download, colour: "text-primary", value: (s) => String(s.exportCount) },
];

const STEP_ICONS: Record<string, LucideIcon> = {
  outline: BookOpen,
  draft: FileText,
  characters: Users,
  consistency: Shield,
  compass: Compass,
  exports: Download,
};

function StatsStrip({ stats }: { stats: ProjectStats }) {
  return (
    <div className="grid grid-cols-4 gap-2 sm:grid-cols-6 lg:grid-cols-11" data-testid="stats-strip">
      {STAT_CARDS.map(({ label, icon: Icon, colour, value }) => (
        <div key={label} className="flex flex-col items-center rounded-lg border bg-card p-2 text-center">
          <Icon className={`h-4 w-4 ${colour}`} aria-hidden="true" />
          <span className="text-lg font-bold">{value(stats)}</span>
          <span className="text-[10px] text-muted-foreground">{label}</span>
        </div>
      ))}
    </div>
  );
}

function NextSteps({ steps, loading, onNavigateTab }: { steps: NextStep[]; loading: boolean; onNavigateTab?: (tab: TabValue) => void }) {
  if (loading) {
    return (
      <Card className="flex justify-center">
        <Loader2 className="h-5 w-5 animate-spin text-muted-foreground" aria-label="Loading suggestions" />
      </Card>
    );
  }
  if (steps.length === 0) {
    return (
      <Card className="flex flex-col items-center gap-2 text-center">
        <Sparkles className="h-5 w-5 text-muted-foreground" aria-hidden="true" />
        <p className="text-sm text-muted-foreground">Looking good! No suggested actions right now.</p>
      </Card>
    );
  }
  return (
    <Card
      title={
        <>
          <Sparkles className="h-4 w-4" aria-hidden="true" />
          Suggested Next Steps
        </>
      }
      description="Actions to move your project forward."
    >
      <ul className="flex flex-col gap-1" data-testid="next-steps">
        {steps.map((step) => {
          const Icon = STEP_ICONS[step.targetTab] ?? StickyNote;
          return (
            <li key={step.type + step.priority} className="group flex items-center gap-3 rounded-md p-2 hover:bg-muted/50 focus-within:bg-muted/50">
              <Icon className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden="true" />
              <div className="min-w-0 flex-1">
                <p className="text-sm font-medium">{step.title}</p>
                <p className="text-xs text-muted-foreground">{step.description}</p>
              </div>
              {onNavigateTab ? (
                <Button
                  variant="ghost"
                  size="sm"
                  className="opacity-0 group-hover:opacity-100 focus-visible:opacity-100"
                  onClick={() => onNavigateTab(step.targetTab)}
                >
                  Go
                  <ArrowRight className="h-3 w-3" aria-hidden="true" />
                </Button>
              ) : null}
            </li>
          );
        })}
      </ul>
    </Card>
  );
}

export function SessionsTab({ projectId, onNavigateTab, sessionTimer }: Pick<WorkspaceTabProps, "projectId" | "onNavigateTab" | "sessionTimer">) {
  const { stats, steps, stepsLoading, goal } = useSessionsData(projectId);
  const session = useSyncExternalStore(sessionTimer.subscribe, sessionTimer.snapshot);
  const [now, setNow] = useState(() => Date.now());

  // The binder is read when the tab is shown; while a session runs the timer reads it again.
  useEffect(() => {
    void sessionTimer.readNodes();
  }, [sessionTimer]);

  useEffect(() => {
    if (!session.running) return;
    const tick = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(tick);
  }, [session.running]);

  const elapsed = elapsedSeconds(session, session.running ? Math.max(now, session.startedAt ?? now) : now);
  const words = sessionWords(session.currentTotal, session.baseline);
  const wpm = wordsPerMinute(words, elapsed);
  const percent = goalPercent(words, goal);

  return (
    <div className="mx-auto flex w-full max-w-5xl flex-col gap-6 p-6" data-testid="sessions-tab">
      <div>
        <h2 className="text-2xl font-semibold">Writing Sessions</h2>
        <p className="text-sm text-muted-foreground">Track your writing progress and build consistent habits.</p>
      </div>
      {stats ? <StatsStrip stats={stats} /> : null}
      <NextSteps steps={steps} loading={stepsLoading} onNavigateTab={onNavigateTab} />

      <Card className="flex flex-col items-center gap-4">
        <p className="font-mono text-6xl font-bold tabular-nums" data-testid="session-elapsed">
          {formatElapsed(elapsed)}
        </p>
        <div className="flex gap-2">
          <Button
            variant={session.running ? "outline" : "primary"}
            className="h-11 w-32 text-base"
            onClick={() => {
              if (session.running) sessionTimer.pause();
              else {
                sessionTimer.start();
                setNow(Date.now());
              }
            }}
          >
            {session.running ? <Pause className="h-4 w-4" aria-hidden="true" /> : <Play className="h-4 w-4" aria-hidden="true" />}
            {session.running ? "Pause" : "Start"}
          </Button>
          {elapsed > 0 ? (
            <Button variant="outline" className="h-11 text-base" onClick={() => sessionTimer.reset()}>
              <RotateCcw className="h-4 w-4" aria-hidden="true" />
              Reset
            </Button>
          ) : null}
        </div>
      </Card>

      <div className="grid gap-4 sm:grid-cols-3">
        {[
          { label: "Words this session", icon: FileText, value: words.toLocaleString(), id: "session-words" },
          { label: "Words per minute", icon: TrendingUp, value: String(wpm), id: "session-wpm" },
          { label: "Total words", icon: Clock, value: session.currentTotal.toLocaleString(), id: "session-total" },
        ].map(({ label, icon: Icon, value, id }) => (
          <Card key={label} className="flex flex-col items-center gap-1 text-center">
            <Icon className="h-5 w-5 text-muted-foreground" aria-hidden="true" />
            <span className="text-3xl font-bold" data-testid={id}>
              {value}
            </span>
            <span className="text-xs text-muted-foreground">{label}</span>
          </Card>
        ))}
      </div>

      {goal > 0 ? (
        <Card data-testid="daily-goal">
          <div className="flex items-center gap-3">
            <Target className="h-5 w-5 text-primary" aria-hidden="true" />
            <div className="flex flex-1 justify-between text-sm">
              <span className="font-medium">Daily Goal</span>
              <span>
                {words.toLocaleString()} / {goal.toLocaleString()} words
              </span>
            </div>
          </div>
          <div className="mt-3 h-3 overflow-hidden rounded-full bg-muted">
            <div className="h-full rounded-full bg-primary transition-[width] duration-500" style={{ width: `${percent}%` }} />
          </div>
          <p className="mt-2 text-center text-sm">
            {words >= goal ? (
              <span className="text-emerald-700 dark:text-emerald-400">Goal reached! You wrote {words.toLocaleString()} words today.</span>
            ) : (
              <span className="text-muted-foreground">{(goal - words).toLocaleString()} words to go</span>
            )}
          </p>
        </Card>
      ) : null}

      <Card title="Chapter Breakdown" description={`${session.nodes.length} chapters`}>
        {session.nodes.length === 0 ? (
          <p className="text-sm text-muted-foreground">No chapters yet. Create chapters in the Draft tab to see word counts.</p>
        ) : (
          <ul className="flex flex-col gap-2">
            {session.nodes.map((node) => {
              const count = countWords(node.content);
              const share = session.currentTotal > 0 ? (count / session.currentTotal) * 100 : 0;
              return (
                <li key={node.id} className="flex items-center gap-3 text-sm">
                  <span className="min-w-0 flex-1 truncate">{node.title}</span>
                  <div className="h-2 w-24 overflow-hidden rounded-full bg-muted">
                    <div className="h-full bg-primary" style={{ width: `${share}%` }} />
                  </div>
                  <span className="w-16 text-right tabular-nums">{count.toLocaleString()}</span>
                </li>
              );
            })}
          </ul>
        )}
      </Card>
    </div>
  );
}
