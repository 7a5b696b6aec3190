/** Text fields keep the web view's editing menu; everywhere else a right-click shows no menu. */
export function suppressContextMenu(event: MouseEvent): void {
  const target = event.target;
  if (target instanceof HTMLElement) {
    if (target.tagName === "INPUT" || target.tagName === "TEXTAREA" || target.isContentEditable) return;
  }
  event.preventDefault();
}

/** Registers the document-wide context-menu rule; returns the function that removes it. */
export function installContextMenuRule(): () => void {
  document.addEventListener("contextmenu", suppressContextMenu);
  return () => document.removeEventListener("contextmenu", suppressContextMenu);
}
