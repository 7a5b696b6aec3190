// Hands an address to the system's default program for it (the mail program for "mailto:"), through
// the frame's URL opener and its scope check. Rejects with the frame's text when it is refused.
import { invoke } from "../transport";

export async function openUrl(url: string): Promise<void> {
  await invoke("frame/opener_open_url", { url });
}
