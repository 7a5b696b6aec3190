// The Review tab's runs: the deterministic review, the AI passes over the whole manuscript or one
// chapter, and the report's copy and download. The shown report of each project is kept in the
// session cache; AI results are laid onto the latest shown report by chapter id, so a chapter
// re-run never undoes another one that finished first. A whole AI run belongs to the book (see
// ai-run.ts): the tab shows it and can cancel it, and finds it again after a tab switch.
import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import { downloadFile } from "../../../core/frame/download";
import { binderOrder } from "../../../lib/binder-tree";
import { rerunChapterAi } from "./ai-passes";
import { aiRunProgress, cancelAiRun, keepAiResults, keepReport, runAiAugmentation, showReportsOf, subscribeAiRuns } from "./ai-run";
import { readCachedReport } from "./report-cache";
import { aiFailureNotice, plural, reportFileName } from "./review-format";
import { formatReviewMarkdown } from "./review-markdown";
import { buildReviewReportOffThread } from "./review-off-thread";
import type { ReviewReport } from "./review-types";

export type { AiProgressState } from "./ai-run";

const FALLBACK_TITLE = "Project";

const chapters = (n: number) => `${n} ${plural(n, "chapter")}`;

export function useReview(projectId: string) {
  const [report, setReport] = useState<ReviewReport | null>(() => readCachedReport(projectId));
  const [title, setTitle] = useState(FALLBACK_TITLE);
  const [analysing, setAnalysing] = useState(false);
  const progress = useSyncExternalStore(subscribeAiRuns, () => aiRunProgress(projectId));
  const aiRunning = progress !== null;
  const [rerunning, setRerunning] = useState<ReadonlySet<string>>(new Set());
  const shownProject = useRef(projectId);
  const latest = useRef<ReviewReport | null>(report);

  useEffect(() => {
    shownProject.current = projectId;
    const cached = readCachedReport(projectId);
    latest.current = cached;
    setReport(cached);
    const stopShowing = showReportsOf(projectId, {
      latest: () => latest.current,
      show: (next) => {
        latest.current = next;
        setReport(next);
      },
    });
    setAnalysing(false);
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
      // The book's AI run goes on while the tab is away; leaving the book stops it (book-work.ts).
      stopShowing();
    };
  }, [projectId]);

  /** Shows and keeps a new report of the project. */
  const keep = keepReport;

  const runReview = useCallback(async (): Promise<ReviewReport | null> => {
    const forProject = projectId;
    setAnalysing(true);
    try {
      const [nodes, characters] = await Promise.all([
        callCommand("list_chapters", { projectId: forProject }),
        callCommand("list_characters", { projectId: forProject }),
      ]);
      // The report takes the chapters in the order it is given: the manuscript's, not the list's.
      const built = await buildReviewReportOffThread(binderOrder(nodes), characters);
      keep(forProject, built);
      notify.success(`Analyzed ${chapters(built.chapterCount)} (${built.totalWords.toLocaleString()} words)`);
      return built;
    } catch (error) {
      reportFailure(error, { failure: "Review run failed", notice: "Review failed — see console for details" });
      return null;
    } finally {
      if (shownProject.current === forProject) setAnalysing(false);
    }
  }, [projectId, keep]);

  const runWithAi = useCallback(async () => {
    if (aiRunProgress(projectId) !== null) {
      cancelAiRun(projectId);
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
    await runAiAugmentation(forProject, start);
  }, [projectId, runReview]);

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
        keepAiResults(forProject, result, chapterId);
        const entry = result.perChapter.find((chapter) => chapter.chapterId === chapterId);
        const name = entry?.chapterTitle ?? "chapter";
        if (entry?.aiCliches?.failed || entry?.aiShowVsTell?.failed) {
          notify.warning(`AI re-run on "${name}" failed. Try again — cloud models are sometimes flaky.`);
        } else {
          notify.success(`AI re-run on "${name}" complete.`);
        }
      } catch (error) {
        reportFailure(error, { failure: "Per-chapter AI re-run failed", notice: (e) => aiFailureNotice(e, "AI re-run failed") });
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
    [projectId],
  );

  const copy = useCallback(async () => {
    if (!report) return;
    try {
      await navigator.clipboard.writeText(formatReviewMarkdown(report, title));
      notify.success("Report copied to clipboard");
    } catch (error) {
      reportFailure(error, { failure: "Couldn't copy to clipboard", logged: false });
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
