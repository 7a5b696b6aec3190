// The Review tab's runs: the deterministic review, the AI passes over the whole manuscript or one
// chapter, and the report's copy and download. The shown report of each project is kept in the
// session cache; AI results are laid onto the latest shown report by chapter id, so a chapter
// re-run never undoes another one that finished first.
import { useCallback, useEffect, useRef, useState } from "react";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import { downloadFile } from "../../../core/frame/download";
import { AiRunInterrupted, augmentReviewWithAi, mergeAiResults, rerunChapterAi } from "./ai-passes";
import { readCachedReport, writeCachedReport } from "./report-cache";
import { aiFailureNotice, plural, reportFileName } from "./review-format";
import { formatReviewMarkdown } from "./review-markdown";
import { buildReviewReport } from "./review-report";
import type { ReviewReport } from "./review-types";

export interface AiProgressState {
  current: number;
  total: number;
  chapterTitle: string;
}

const FALLBACK_TITLE = "Project";
// Long enough for the browser to paint the busy state before the synchronous build starts.
const PAINT_DELAY_MS = 10;

const chapters = (n: number) => `${n} ${plural(n, "chapter")}`;

export function useReview(projectId: string) {
  const [report, setReport] = useState<ReviewReport | null>(() => readCachedReport(projectId));
  const [title, setTitle] = useState(FALLBACK_TITLE);
  const [analysing, setAnalysing] = useState(false);
  const [aiRunning, setAiRunning] = useState(false);
  const [progress, setProgress] = useState<AiProgressState | null>(null);
  const [rerunning, setRerunning] = useState<ReadonlySet<string>>(new Set());
  const shownProject = useRef(projectId);
  const latest = useRef<ReviewReport | null>(report);
  const abort = useRef<AbortController | null>(null);

  useEffect(() => {
    shownProject.current = projectId;
    const cached = readCachedReport(projectId);
    latest.current = cached;
    setReport(cached);
    setAnalysing(false);
    setAiRunning(false);
    setProgress(null);
    setRerunning(new Set());
    setTitle(FALLBACK_TITLE);
    let live = true;
    callCommand("get_project", { id: projectId }).then(
      (project) => {
        if (live) setTitle(project.title);
      },
      () => {},
    );
    return () => {
      live = false;
      // Leaving the book stops its AI run before the next chapter; what is done is kept in its cache.
      abort.current?.abort();
      abort.current = null;
    };
  }, [projectId]);

  /** Shows and keeps a new report of the project. */
  const keep = useCallback((forProject: string, next: ReviewReport) => {
    writeCachedReport(forProject, next);
    if (shownProject.current === forProject) {
      latest.current = next;
      setReport(next);
    }
  }, []);

  /** Lays AI results onto the latest report of the project, shows and keeps it. */
  const keepAi = useCallback(
    (forProject: string, result: ReviewReport, onlyChapterId?: string) => {
      const base = shownProject.current === forProject ? latest.current : readCachedReport(forProject);
      keep(forProject, mergeAiResults(base, result, onlyChapterId));
    },
    [keep],
  );

  const runReview = useCallback(async (): Promise<ReviewReport | null> => {
    const forProject = projectId;
    setAnalysing(true);
    try {
      const [nodes, characters] = await Promise.all([
        callCommand("list_chapters", { projectId: forProject }),
        callCommand("list_characters", { projectId: forProject }),
      ]);
      await new Promise((resolve) => setTimeout(resolve, PAINT_DELAY_MS));
      const built = buildReviewReport(nodes, characters);
      keep(forProject, built);
      notify.success(`Analyzed ${chapters(built.chapterCount)} (${built.totalWords.toLocaleString()} words)`);
      return built;
    } catch (error) {
      console.error("Review run failed:", error);
      notify.error("Review failed — see console for details");
      return null;
    } finally {
      if (shownProject.current === forProject) setAnalysing(false);
    }
  }, [projectId, keep]);

  const runWithAi = useCallback(async () => {
    if (abort.current) {
      abort.current.abort();
      return;
    }
    const forProject = projectId;
    // A review run just now hands its report over directly: state and cache may not show it yet.
    const justBuilt = latest.current === null ? await runReview() : null;
    if (shownProject.current !== forProject) return;
    const start = justBuilt ?? readCachedReport(forProject) ?? latest.current;
    if (start === null) {
      notify.error("Run Review first, then Run with AI");
      return;
    }
    const controller = new AbortController();
    abort.current = controller;
    setAiRunning(true);
    setProgress({ current: 0, total: start.perChapter.length, chapterTitle: "" });
    try {
      const nodes = await callCommand("list_chapters", { projectId: forProject });
      const result = await augmentReviewWithAi(
        start,
        nodes,
        (index, total, chapterTitle) => {
          if (shownProject.current === forProject) setProgress({ current: index + 1, total, chapterTitle });
        },
        controller.signal,
      );
      keepAi(forProject, result);
      const failed = result.aiFailedChapters ?? 0;
      if (failed > 0) {
        notify.warning(`AI run complete with ${chapters(failed)} failing. Re-running usually fixes transient errors.`);
      } else if (controller.signal.aborted) {
        notify.info("AI run cancelled. Showing partial results.");
      } else {
        notify.success(`AI augmentation complete across ${chapters(result.perChapter.length)}.`);
      }
    } catch (error) {
      // A request that failed part-way keeps the chapters done before it.
      if (error instanceof AiRunInterrupted) keepAi(forProject, error.report);
      console.error("AI augmentation failed:", error);
      notify.error(aiFailureNotice(error, "AI run failed"));
    } finally {
      if (abort.current === controller) abort.current = null;
      if (shownProject.current === forProject) {
        setAiRunning(false);
        setProgress(null);
      }
    }
  }, [projectId, runReview, keepAi]);

  const rerunChapter = useCallback(
    async (chapterId: string) => {
      const shown = latest.current;
      if (shown === null) {
        notify.error("Run Review first.");
        return;
      }
      const forProject = projectId;
      setRerunning((ids) => new Set(ids).add(chapterId));
      try {
        const nodes = await callCommand("list_chapters", { projectId: forProject });
        const result = await rerunChapterAi(shown, chapterId, nodes);
        keepAi(forProject, result, chapterId);
        const entry = result.perChapter.find((chapter) => chapter.chapterId === chapterId);
        const name = entry?.chapterTitle ?? "chapter";
        if (entry?.aiCliches?.failed || entry?.aiShowVsTell?.failed) {
          notify.warning(`AI re-run on "${name}" failed. Try again — cloud models are sometimes flaky.`);
        } else {
          notify.success(`AI re-run on "${name}" complete.`);
        }
      } catch (error) {
        console.error("Per-chapter AI re-run failed:", error);
        notify.error(aiFailureNotice(error, "AI re-run failed"));
      } finally {
        if (shownProject.current === forProject) {
          setRerunning((ids) => {
            const next = new Set(ids);
            next.delete(chapterId);
            return next;
          });
        }
      }
    },
    [projectId, keepAi],
  );

  const copy = useCallback(async () => {
    if (!report) return;
    try {
      await navigator.clipboard.writeText(formatReviewMarkdown(report, title));
      notify.success("Report copied to clipboard");
    } catch {
      notify.error("Couldn't copy to clipboard");
    }
  }, [report, title]);

  const download = useCallback(async () => {
    if (!report) return;
    const file = new Blob([formatReviewMarkdown(report, title)], { type: "text/markdown" });
    const outcome = await downloadFile(file, reportFileName(title));
    if (outcome.status === "failed") notify.error(outcome.message);
  }, [report, title]);

  return { report, title, analysing, aiRunning, progress, rerunning, runReview, runWithAi, rerunChapter, copy, download };
}
