// A Review "Run with AI" belongs to its book, not to the mounted tab: a run over a long manuscript
// on a slow local model takes minutes, and the writer goes on writing meanwhile. The run, its
// progress and its result live here, keyed by project; the Review tab shows them while it is
// mounted and finds them again when it comes back. Only Cancel stops a run, or leaving the book.
import { reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import { whileBookOpen } from "../book-work";
import { augmentReviewWithAi, mergeAiResults } from "./ai-passes";
import { readCachedReport, writeCachedReport } from "./report-cache";
import { aiFailureNotice, plural } from "./review-format";
import type { ReviewReport } from "./review-types";

export interface AiProgressState {
  current: number;
  total: number;
  chapterTitle: string;
}

interface AiRun {
  controller: AbortController;
  progress: AiProgressState;
}

const runs = new Map<string, AiRun>();
const listeners = new Set<() => void>();
const changed = () => listeners.forEach((listener) => listener());

export function subscribeAiRuns(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The progress of the book's AI run, or null when none runs; the same object until it changes. */
export function aiRunProgress(projectId: string): AiProgressState | null {
  return runs.get(projectId)?.progress ?? null;
}

/** Stops the book's AI run before its next chapter; the chapter under way finishes. */
export function cancelAiRun(projectId: string): void {
  runs.get(projectId)?.controller.abort();
}

/** The mounted Review tab of a book: its latest shown report, and a way to show another. */
export interface ShownReport {
  latest(): ReviewReport | null;
  show(report: ReviewReport): void;
}

const shown = new Map<string, ShownReport>();

/** The tab registers itself as showing the book's report; the returned function unregisters it. */
export function showReportsOf(projectId: string, holder: ShownReport): () => void {
  shown.set(projectId, holder);
  return () => {
    if (shown.get(projectId) === holder) shown.delete(projectId);
  };
}

/** Keeps a new report of the book in its cache and shows it when the book's tab is mounted. */
export function keepReport(projectId: string, report: ReviewReport): void {
  writeCachedReport(projectId, report);
  shown.get(projectId)?.show(report);
}

/** Lays AI results onto the book's latest report (shown, else cached), then keeps and shows it. */
export function keepAiResults(projectId: string, result: ReviewReport, onlyChapterId?: string): void {
  const holder = shown.get(projectId);
  keepReport(projectId, mergeAiResults(holder ? holder.latest() : readCachedReport(projectId), result, onlyChapterId));
}

const chapters = (n: number) => `${n} ${plural(n, "chapter")}`;

/**
 * Runs the AI passes over `start`, the book's report, unless a run of the book is under way. A
 * failed run leaves the report as it was: no finding of it is kept.
 */
export async function runAiAugmentation(projectId: string, start: ReviewReport): Promise<void> {
  if (runs.has(projectId)) return;
  const controller = new AbortController();
  let left = false;
  const stopOnLeave = whileBookOpen(projectId, () => {
    left = true;
    controller.abort();
  });
  const setProgress = (progress: AiProgressState) => {
    runs.set(projectId, { controller, progress });
    changed();
  };
  setProgress({ current: 0, total: start.perChapter.length, chapterTitle: "" });
  try {
    const nodes = await callCommand("list_chapters", { projectId });
    const result = await augmentReviewWithAi(
      start,
      nodes,
      (index, total, chapterTitle) => setProgress({ current: index + 1, total, chapterTitle }),
      controller.signal,
    );
    keepAiResults(projectId, result);
    // A book the writer left keeps what was done, without a word on another screen.
    if (left) return;
    const failed = result.aiFailedChapters ?? 0;
    if (failed > 0) {
      notify.warning(`AI run complete with ${chapters(failed)} failing. Re-running usually fixes transient errors.`);
    } else if (controller.signal.aborted) {
      notify.info("AI run cancelled. Showing partial results.");
    } else {
      notify.success(`AI augmentation complete across ${chapters(result.perChapter.length)}.`);
    }
  } catch (error) {
    reportFailure(error, { failure: "AI augmentation failed", notice: (e) => aiFailureNotice(e, "AI run failed"), quiet: left });
  } finally {
    stopOnLeave();
    runs.delete(projectId);
    changed();
  }
}
