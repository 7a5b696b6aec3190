// One export from start to end: build the file, offer it, and once it is saved record it and
// announce it. A cancelled save records nothing; a failed one shows the system's text.
import { callCommand } from "../../core/commands";
import type { ExportHistory } from "../../core/records/export-history";
import { notify } from "../../components/notifications";
import { downloadFile, type DownloadOutcome } from "../../core/frame/download";
import { checkFirstExportMilestone, type MilestoneEvent } from "../../lib/milestones";
import { ExportRefused } from "./export-document";
import type { ExportFile } from "./export-file";

export type ExportJob = "outline" | "manuscript" | "characters" | "full";

const TEXTS: Record<ExportJob, { done: string; failed: string; log: string }> = {
  outline: { done: "Outline exported", failed: "Outline export failed", log: "Outline export failed:" },
  manuscript: { done: "Manuscript exported", failed: "Manuscript export failed", log: "Manuscript export failed:" },
  characters: { done: "Characters exported", failed: "Characters export failed", log: "Characters export failed:" },
  full: { done: "Project backup exported", failed: "Full project export failed", log: "Full export failed:" },
};

export interface ExportHooks {
  projectId: string;
  onHistory: (history: ExportHistory[]) => void;
  onMilestone: (event: MilestoneEvent) => void;
}

/** Records a saved export; a failure here is only logged, since the file is written already. */
export async function logExport(hooks: ExportHooks, format: string, fileName: string): Promise<void> {
  try {
    await callCommand("create_export", { input: { projectId: hooks.projectId, format, filePath: fileName } });
    hooks.onHistory(await callCommand("list_exports", { projectId: hooks.projectId }));
    const milestone = await checkFirstExportMilestone(hooks.projectId);
    if (milestone) hooks.onMilestone(milestone);
  } catch (error) {
    console.error("Failed to log export:", error);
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
    console.error(texts.log, error);
    if (error instanceof ExportRefused) notify.error(texts.failed, { description: error.message });
    else notify.error(texts.failed);
    return null;
  }
  if (outcome.status === "cancelled") return outcome;
  if (outcome.status === "failed") {
    console.error(texts.log, outcome.message);
    notify.error(texts.failed, { description: outcome.message });
    return outcome;
  }
  await logExport(hooks, made.format, made.fileName);
  notify.success(texts.done);
  return outcome;
}
