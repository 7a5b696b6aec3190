// Milestones a book reaches once (the first export; word counts), kept in the project's
// `milestones` record as key → the time it was reached.
import { callCommand } from "../core/commands";

export interface MilestoneEvent {
  key: string;
  title: string;
  description: string;
  stat?: string;
}

/** The stored record: an object as it is, JSON text parsed, anything else empty. */
export function readMilestones(value: unknown): Record<string, unknown> {
  if (typeof value === "object" && value !== null && !Array.isArray(value)) return { ...(value as Record<string, unknown>) };
  if (typeof value === "string" && value !== "{}") {
    try {
      const parsed: unknown = JSON.parse(value);
      if (typeof parsed === "object" && parsed !== null && !Array.isArray(parsed)) return parsed as Record<string, unknown>;
    } catch (error) {
      console.error("[milestones] Failed to parse milestones:", error);
    }
  }
  return {};
}

async function reach(projectId: string, record: Record<string, unknown>, event: MilestoneEvent): Promise<MilestoneEvent> {
  try {
    await callCommand("update_project", { id: projectId, input: { milestones: JSON.stringify({ ...record, [event.key]: new Date().toISOString() }) } });
  } catch (error) {
    console.error("[milestones] Failed to persist milestone:", error);
  }
  return event;
}

/** The first-export milestone the first time a book is exported, else null. */
export async function checkFirstExportMilestone(projectId: string): Promise<MilestoneEvent | null> {
  const project = await callCommand("get_project", { id: projectId });
  const record = readMilestones(project.milestones);
  if ("first_export" in record) return null;
  return reach(projectId, record, {
    key: "first_export",
    title: "First Export!",
    description: "Your manuscript is now in a shareable format. Nice work!",
  });
}
