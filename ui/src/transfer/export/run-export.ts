// One export from start to end: build the file, offer it, and once it is saved record it and
// announce it. A cancelled save records nothing; a failed one shows the system's text.
import { callOrReport, reportFailure, type FailureReport } from "../../components/call-or-report";
import { notify } from "../../components/notifications";
import { downloadFile, type DownloadOutcome } from "../../core/frame/download";
import type { ExportHistory } from "../../core/records/export-history";
import { checkFirstExportMilestone, type MilestoneEvent } from "../../lib/milestones";
import { ExportRefused } from "./export-document";
import type { ExportFile } from "./export-file";

export type ExportJob = "outline" | "manuscript" | "characters" | "full";

// `failed` is the notice; `log` what the console says failed.
const TEXTS: Record<ExportJob, { done: string; failed: string; log: string }> = {
  outline: { done: "Outline exported", failed: "Outline export failed", log: "Outline export failed" },
  manuscript: { done: "Manuscript exported", failed: "Manuscript export failed", log: "Manuscript export failed" },
  characters: { done: "Characters exported", failed: "Characters export failed", log: "Characters export failed" },
  full: { done: "Project backup exported", failed: "Full project export failed", log: "Full export failed" },
};

export interface ExportHooks {
  projectId: string;
  onHistory: (history: ExportHistory[]) => void;
  onMilestone: (event: MilestoneEvent) => void;
}

// A failure to record is only logged: the file is written already, so the export still counts.
const LOG_FAILURE: FailureReport = { failure: "Failed to log export", quiet: true };

/** Records a saved export, reads the history again and checks the first-export milestone. */
export async function logExport(hooks: ExportHooks, format: string, fileName: string): Promise<void> {
  const input = { projectId: hooks.projectId, format, filePath: fileName };
  if (!(await callOrReport("create_export", { input }, LOG_FAILURE)).ok) return;
  const history = await callOrReport("list_exports", { projectId: hooks.projectId }, LOG_FAILURE);
  if (!history.ok) return;
  hooks.onHistory(history.answer);
  try {
    const milestone = await checkFirstExportMilestone(hooks.projectId);
    if (milestone) hooks.onMilestone(milestone);
  } catch (error) {
    reportFailure(error, LOG_FAILURE);
  }
}

/** Builds the file, offers it and, once saved, records and announces it. Answers how it ended. */
export async function runExport(
  job: ExportJob,
  hooks: ExportHooks,
  build: () => Promise<ExportFile>,
  download: (file: Blob, name: string) => Promise<DownloadOutcome> = downloadFile,
): Promise<DownloadOutcome | null> {
  const texts = TEXTS[job];
  let outcome: DownloadOutcome;
  let made: ExportFile;
  try {
    made = await build();
    outcome = await download(made.file, made.fileName);
  } catch (error) {
    // A file writer's refusal is in words for the writer and shown; a library's failure stays in the console.
    const options = error instanceof ExportRefused ? { description: error.message } : undefined;
    reportFailure(error, { failure: texts.log, notice: texts.failed, options });
    return null;
  }
  if (outcome.status === "cancelled") return outcome;
  if (outcome.status === "failed") {
    reportFailure(outcome.message, { failure: texts.log, notice: texts.failed, options: { description: outcome.message } });
    return outcome;
  }
  await logExport(hooks, made.format, made.fileName);
  notify.success(texts.done);
  return outcome;
}
