// The Review tab: an editor's first read of the whole manuscript, worked out locally in seconds,
// with the model's clichés and telling passages added on request.
import { ClipboardCopy, Download, Loader2, Play, RefreshCw, Sparkles, Square } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { Tooltip, TooltipProvider } from "../../../components/ui/tooltip";
import type { WorkspaceTabProps } from "../tab-props";
import { AiDiagnosticsPanel } from "./ai-diagnostics-panel";
import { CoOccurrenceCard, HeatmapCard, ScreentimeCard } from "./cast-cards";
import { ChapterDetailCard } from "./chapter-detail";
import { ClichesCard, CrutchCard, PhrasesCard, SenseCard, VitalsCard } from "./review-cards";
import { plural } from "./review-format";
import { useReview, type AiProgressState } from "./use-review";

function AiProgress({ progress }: { progress: AiProgressState }) {
  const percent = Math.round((progress.current / Math.max(1, progress.total)) * 100);
  return (
    <div className="rounded-lg border bg-card p-4" role="status" data-testid="ai-progress">
      <p className="flex items-center gap-2 text-sm">
        <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
        <span className="font-medium">Running AI augmentation</span>
        {progress.current > 0 ? (
          <span className="min-w-0 truncate text-muted-foreground">
            — chapter {progress.current} of {progress.total} ({progress.chapterTitle})
          </span>
        ) : null}
      </p>
      <div className="mt-2 h-2 overflow-hidden rounded-full bg-muted" aria-hidden="true">
        <div className="h-full bg-primary transition-[width]" style={{ width: `${percent}%` }} />
      </div>
    </div>
  );
}

export function ReviewTab({ projectId }: Pick<WorkspaceTabProps, "projectId">) {
  const review = useReview(projectId);
  const { report, analysing, aiRunning, progress } = review;
  return (
    <TooltipProvider delayDuration={300}>
      <div className="mx-auto flex w-full max-w-6xl flex-col gap-4 p-4" data-testid="review-tab">
        <header className="flex flex-wrap items-start gap-3">
          <div className="min-w-0 flex-1">
            <h2 className="text-lg font-semibold">Manuscript Review</h2>
            <p className="text-sm text-muted-foreground">
              Deterministic deep-dive across readability, passive voice, sense balance, crutch words, character screentime, and more. Runs
              locally, no AI required.
            </p>
            {report ? (
              <p className="mt-1 text-xs text-muted-foreground" data-testid="review-summary">
                Generated {new Date(report.generatedAt).toLocaleString()} — {report.chapterCount} {plural(report.chapterCount, "chapter")},{" "}
                {report.totalWords.toLocaleString()} words
              </p>
            ) : null}
          </div>
          <div className="flex flex-wrap items-center gap-2">
            {report ? (
              <>
                <Button variant="outline" size="sm" onClick={() => void review.copy()}>
                  <ClipboardCopy className="h-3.5 w-3.5" aria-hidden="true" />
                  Copy
                </Button>
                <Button variant="outline" size="sm" onClick={() => void review.download()}>
                  <Download className="h-3.5 w-3.5" aria-hidden="true" />
                  Download .md
                </Button>
              </>
            ) : null}
            <Button size="sm" onClick={() => void review.runReview()} disabled={analysing || aiRunning}>
              {analysing ? (
                <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden="true" />
              ) : report ? (
                <RefreshCw className="h-3.5 w-3.5" aria-hidden="true" />
              ) : (
                <Play className="h-3.5 w-3.5" aria-hidden="true" />
              )}
              {analysing ? "Analyzing..." : report ? "Re-run" : "Run Review"}
            </Button>
            <Tooltip content={aiRunning ? "Cancel AI run" : "Augment with AI cliché detection and show-vs-tell judgment"} side="bottom">
              <span>
                <Button variant="outline" size="sm" onClick={() => void review.runWithAi()} disabled={analysing}>
                  {aiRunning ? <Square className="h-3.5 w-3.5" aria-hidden="true" /> : <Sparkles className="h-3.5 w-3.5" aria-hidden="true" />}
                  {aiRunning ? "Cancel" : "Run with AI"}
                </Button>
              </span>
            </Tooltip>
          </div>
        </header>

        {!report && !analysing ? (
          <div className="rounded-lg border border-dashed p-10 text-center" data-testid="review-empty">
            <p className="font-medium">Run the review to see your manuscript's vitals</p>
            <p className="mx-auto mt-2 max-w-2xl text-sm text-muted-foreground">
              Eleven analyzers measure readability, passive voice, dialogue ratio, sentence-length variety, point-of-view consistency, sense
              balance, show-vs-tell signal, crutch words, and character presence across chapters. All local, all deterministic, no AI calls.
            </p>
          </div>
        ) : null}
        {!report && analysing ? (
          <p className="flex items-center justify-center gap-2 p-10 text-sm text-muted-foreground" role="status">
            <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
            Analyzing manuscript...
          </p>
        ) : null}

        {report ? (
          <>
            <AiDiagnosticsPanel key={report.generatedAt + String(report.aiFailedChapters)} report={report} />
            {progress ? <AiProgress progress={progress} /> : null}
            <VitalsCard report={report} />
            <div className="grid gap-4 lg:grid-cols-2">
              <SenseCard report={report} />
              <CrutchCard report={report} />
            </div>
            <PhrasesCard report={report} />
            <ClichesCard report={report} />
            <ScreentimeCard report={report} />
            <HeatmapCard report={report} />
            <CoOccurrenceCard report={report} />
            <ChapterDetailCard report={report} rerunning={review.rerunning} aiRunning={aiRunning} onRerun={(id) => void review.rerunChapter(id)} />
          </>
        ) : null}
      </div>
    </TooltipProvider>
  );
}
