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

// A total reaches every word milestone under the one it passes, so all of them are stored at once
// and only the highest is announced: storing the highest alone left the lower ones to come up one
// per later autosave, each opening its dialog (and taking the focus) while the writer types. A
// milestone under one the record holds counts as held, as in records written that way before.
function newlyReached(record: Record<string, unknown>, total: number) {
  const highestHeld = WORD_MILESTONES.findIndex((m) => m.key in record);
  const open = highestHeld === -1 ? WORD_MILESTONES : WORD_MILESTONES.slice(0, highestHeld);
  return open.filter((m) => total >= m.words);
}

/** The word milestone to announce for a total: the highest reached that the record does not hold. */
export function nextWordMilestone(record: Record<string, unknown>, total: number): MilestoneEvent | null {
  const reached = newlyReached(record, total)[0];
  if (!reached) return null;
  return { key: reached.key, title: reached.title, description: reached.description, stat: `${total.toLocaleString()} words` };
}

async function store(projectId: string, record: Record<string, unknown>, keys: readonly string[]): Promise<void> {
  try {
    const now = new Date().toISOString();
    const milestones = JSON.stringify({ ...record, ...Object.fromEntries(keys.map((key) => [key, now])) });
    await callCommand("update_project", { id: projectId, input: { milestones } });
  } catch (error) {
    console.error("[milestones] Failed to persist milestone:", error);
  }
}

// Each check reads the whole record and writes it back, so checks run one after another: two at
// once (an autosave's and an export's) would each write the record without the other's key.
let running: Promise<unknown> = Promise.resolve();
function oneAtATime<T>(check: () => Promise<T>): Promise<T> {
  const next = running.then(check);
  running = next.catch(() => undefined);
  return next;
}

/** The milestone a manuscript total reaches now, stored as reached; none when nothing new. */
export function checkWordMilestone(projectId: string, total: number): Promise<MilestoneEvent | null> {
  return oneAtATime(async () => {
    const project = await callCommand("get_project", { id: projectId });
    const record = readMilestones(project.milestones);
    const event = nextWordMilestone(record, total);
    if (event) await store(projectId, record, newlyReached(record, total).map((m) => m.key));
    return event;
  });
}

/** The first export's milestone, once per book. */
export function checkFirstExportMilestone(projectId: string): Promise<MilestoneEvent | null> {
  return oneAtATime(async () => {
    const project = await callCommand("get_project", { id: projectId });
    const record = readMilestones(project.milestones);
    if ("first_export" in record) return null;
    await store(projectId, record, ["first_export"]);
    return { key: "first_export", title: "First Export!", description: "Your manuscript is now in a shareable format. Nice work!" };
  });
}
