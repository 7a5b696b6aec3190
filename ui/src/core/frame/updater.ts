// The frame's updater facility: ask for a newer version, then download and install it with progress.
import { Channel, invoke } from "../transport";

/** What the update service offers. */
export interface UpdateDescriptor {
  version: string;
  currentVersion: string;
  date: string | null;
  /** The release notes, or null when the service gives none. */
  body: string | null;
}

/** Progress of a download, in the order "Started", "Progress"..., "Finished". */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** Resolves with the offer, or null when nothing newer is offered; rejects with the facility's text. */
export function checkForUpdate(): Promise<UpdateDescriptor | null> {
  return invoke<UpdateDescriptor | null>("frame/updater_check");
}

/** Downloads, verifies and installs the offered version; resolves once it is installed. */
export async function downloadAndInstall(
  update: UpdateDescriptor,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const channel = new Channel<DownloadEvent>(onEvent);
  try {
    await invoke("frame/updater_download_and_install", { version: update.version, onEvent: channel });
  } finally {
    channel.close();
  }
}
