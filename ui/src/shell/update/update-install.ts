// The one download-and-install of the interface. It lives outside the update dialog, so that closing
// and reopening the dialog shows the install under way instead of starting a second one.
import { downloadAndInstall, type DownloadEvent, type UpdateDescriptor } from "../../core/frame/updater";

type ProgressListener = (percent: number) => void;

interface Install {
  progress: number;
  promise: Promise<void>;
  listeners: Set<ProgressListener>;
}

let running: Install | null = null;

/** Percent of a download: received ÷ total × 100, rounded (halves up), never above 100. */
export function downloadPercent(received: number, total: number): number {
  return Math.min(100, Math.max(0, Math.round((received / total) * 100)));
}

/** The install under way, if any: its last progress and its outcome. */
export function runningInstall(): { progress: number; promise: Promise<void> } | null {
  return running ? { progress: running.progress, promise: running.promise } : null;
}

/** Follows the progress of the install under way; returns the function that stops following. */
export function followInstall(listener: ProgressListener): () => void {
  const install = running;
  if (!install) return () => {};
  install.listeners.add(listener);
  return () => install.listeners.delete(listener);
}

/**
 * Downloads and installs `update`, reporting whole percents while the size is known. While an install
 * runs, a second call follows that one instead of starting another.
 */
export function installUpdate(update: UpdateDescriptor, onProgress: ProgressListener): Promise<void> {
  if (running) {
    running.listeners.add(onProgress);
    return running.promise;
  }
  const install: Install = { progress: 0, promise: Promise.resolve(), listeners: new Set([onProgress]) };
  let total = 0;
  let received = 0;
  const onEvent = (event: DownloadEvent) => {
    if (event.event === "Started") {
      total = event.data.contentLength ?? 0;
    } else if (event.event === "Progress") {
      received += event.data.chunkLength;
      if (total > 0) {
        install.progress = downloadPercent(received, total);
        for (const listener of install.listeners) listener(install.progress);
      }
    }
  };
  install.promise = downloadAndInstall(update, onEvent).finally(() => {
    if (running === install) running = null;
  });
  running = install;
  return install.promise;
}
