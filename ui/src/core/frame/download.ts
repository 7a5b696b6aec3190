// Offers a file the page made as a download under a given name. In the desktop window the frame
// asks where to save it and reports how that ended; a browser (the test host) takes the file
// itself, so a handed-over download counts as saved there.
import { listen } from "../transport";

/** How a download ended: saved, cancelled by the writer, or failed with the system's text. */
export type DownloadOutcome = { status: "saved" } | { status: "cancelled" } | { status: "failed"; message: string };

/** The frame's report on one download. */
export interface DownloadReport {
  fileName: string;
  status: "saved" | "cancelled" | "failed";
  message?: string;
}

export const DOWNLOAD_ENDED_EVENT = "download-ended";

export function downloadOutcome(report: DownloadReport): DownloadOutcome {
  if (report.status === "saved") return { status: "saved" };
  if (report.status === "cancelled") return { status: "cancelled" };
  return { status: "failed", message: report.message || "The file could not be saved." };
}

function handOver(file: Blob, name: string): void {
  const url = URL.createObjectURL(file);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Released on the next turn: the click has started the download by then.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

export async function downloadFile(file: Blob, name: string): Promise<DownloadOutcome> {
  if (!window.__tallowindNative) {
    handOver(file, name);
    return { status: "saved" };
  }
  let settle: (outcome: DownloadOutcome) => void = () => {};
  const ended = new Promise<DownloadOutcome>((resolve) => {
    settle = resolve;
  });
  const stop = await listen<DownloadReport>(DOWNLOAD_ENDED_EVENT, (report) => {
    if (report.fileName === name) settle(downloadOutcome(report));
  });
  try {
    handOver(file, name);
    return await ended;
  } finally {
    stop();
  }
}
