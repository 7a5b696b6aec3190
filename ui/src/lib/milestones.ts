// Word-count and export milestones: reached once per book, stored in the project's `milestones`
// record (key → ISO time reached), celebrated with the milestone dialog. Used by the Draft tab after
// each autosave and by the Exports tab after an export.
import { callCommand } from "../core/commands";

export interface MilestoneEvent {
  key: string;
  title: string;
  description: string;
  stat?: string;
}

const WORD_MILESTONES = [
  {
    words: 10000,
    key: "first_10000_words",
    title: "10,000 Words!",
    description: "You've written a substantial chunk of your story. The momentum is real!",
  },
  {
    words: 5000,
    key: "first_5000_words",
    title: "5,000 Words!",
    description: "Your story is taking shape. You're officially past the hard part of getting started.",
  },
  {
    words: 1000,
    key: "first_1000_words",
    title: "First 1,000 Words!",
    description: "Every great novel started with the first thousand words. You're on your way!",
  },
];

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The stored record as an object: an object as it is, JSON text parsed, anything else empty. */
export function readMilestones(value: unknown): Record<string, unknown> {
  if (isRecord(value)) return value;
  if (typeof value === "string" && value !== "{}") {
    try {
      const parsed: unknown = JSON.parse(value);
      if (isRecord(parsed)) return parsed;
    } catch (error) {
      console.error("[milestones] Failed to parse milestones:", error);
    }
  }
  return {};
}

/** The first word milestone the total reaches that the record does not hold yet, highest first. */
export function nextWordMilestone(record: Record<string, unknown>, total: number): MilestoneEvent | null {
  const reached = WORD_MILESTONES.find((m) => total >= m.words && !(m.key in record));
  if (!reached) return null;
  return { key: reached.key, title: reached.title, description: reached.description, stat: `${total.toLocaleString()} words` };
}

async function store(projectId: string, record: Record<string, unknown>, key: string): Promise<void> {
  try {
    const milestones = JSON.stringify({ ...record, [key]: new Date().toISOString() });
    await callCommand("update_project", { id: projectId, input: { milestones } });
  } catch (error) {
    console.error("[milestones] Failed to persist milestone:", error);
  }
}

/** The milestone a manuscript total reaches now, stored as reached; none when nothing new. */
export async function checkWordMilestone(projectId: string, total: number): Promise<MilestoneEvent | null> {
  const project = await callCommand("get_project", { id: projectId });
  const record = readMilestones(project.milestones);
  const event = nextWordMilestone(record, total);
  if (event) await store(projectId, record, event.key);
  return event;
}

/** The first export's milestone, once per book. */
export async function checkFirstExportMilestone(projectId: string): Promise<MilestoneEvent | null> {
  const project = await callCommand("get_project", { id: projectId });
  const record = readMilestones(project.milestones);
  if ("first_export" in record) return null;
  await store(projectId, record, "first_export");
  return { key: "first_export", title: "First Export!", description: "Your manuscript is now in a shareable format. Nice work!" };
}
