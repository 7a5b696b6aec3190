// The way into the New Project dialog from outside the dashboard (the application menu): a
// navigation to "/" carrying this route state. The dashboard opens the dialog once and drops the
// state from its history entry.

export const NEW_PROJECT_REQUEST = { newProject: true } as const;

/** Whether a route state asks the dashboard for its New Project dialog. */
export function asksForNewProject(state: unknown): boolean {
  return typeof state === "object" && state !== null && (state as { newProject?: unknown }).newProject === true;
}
