// Hands an address to the system's default program for it (the mail program for "mailto:"), through
// the frame's URL opener and its scope check, and sends external links the writer clicks there
// instead of into the window.
import { invoke } from "../transport";

/** Opens `url` with the system's default program; rejects with the frame's text when it is refused. */
export async function openUrl(url: string): Promise<void> {
  await invoke("frame/opener_open_url", { url });
}

const OPENER_SCHEMES = new Set(["http:", "https:", "mailto:", "tel:"]);

/**
 * The address a click should hand to the system's default program instead of following it, or
 * null: a plain left click (no Meta or Alt) on a link that opens a new window, or any link clicked
 * with Ctrl or Shift held, whose scheme is http, https, mailto or tel. A click the page handled
 * itself is left alone.
 */
export function externalLinkTarget(event: MouseEvent): string | null {
  if (event.defaultPrevented || event.button !== 0) return null;
  const start = event.target instanceof Element ? event.target : null;
  const link = start?.closest("a[href]") as HTMLAnchorElement | null;
  if (!link) return null;
  const newWindow = link.target === "_blank" && !event.metaKey && !event.altKey;
  if (!newWindow && !event.ctrlKey && !event.shiftKey) return null;
  let url: URL;
  try {
    url = new URL(link.href, document.baseURI);
  } catch {
    return null;
  }
  return OPENER_SCHEMES.has(url.protocol) ? link.href : null;
}

/** Sends external links to the system's default program through the frame's URL opener. */
export function interceptExternalLinks(target: Window = window): () => void {
  const onClick = (event: MouseEvent) => {
    const address = externalLinkTarget(event);
    if (address === null) return;
    event.preventDefault();
    openUrl(address).catch((error: unknown) => console.error("Failed to open link:", error));
  };
  // On the window, in the bubbling phase: the page's own handlers run first.
  target.addEventListener("click", onClick);
  return () => target.removeEventListener("click", onClick);
}
