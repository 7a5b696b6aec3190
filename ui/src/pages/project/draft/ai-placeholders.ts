// The walk-on characters an AI text left as `[NEW_CHARACTER:role]`: naming one creates the
// character and replaces every placeholder of its role in the node the text went to. The queue
// belongs to the book (book-ai-work.ts), with the names given so far.
import { notify } from "../../../components/notifications";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { emptyCharacterProfile } from "../../../lib/character-template";
import { replacePlaceholder, type PlaceholderItem } from "./ai-cleanup";
import { bookAiWork, changeBookAiWork } from "./book-ai-work";
import type { DraftAiAccess } from "./draft-ai-access";

export const REPLACE_UNREAD = "The character was created, but its name couldn't be put into the text — replace the placeholder by hand";

export interface PlaceholderQueue {
  nodeId: string;
  projectId: string;
  items: PlaceholderItem[];
  /** The names given so far, by role in lower case. */
  named: Record<string, string>;
}

/** Marks a role of the queue as named, unless another queue has taken its place meanwhile. */
function markNamed(queue: PlaceholderQueue, role: string, name: string): void {
  const now = bookAiWork(queue.projectId).placeholderQueue;
  if (now?.items !== queue.items) return;
  changeBookAiWork(queue.projectId, { placeholderQueue: { ...now, named: { ...now.named, [role.toLowerCase()]: name } } });
}

async function applyPlaceholderResolution(ai: DraftAiAccess, nodeId: string, role: string, name: string): Promise<void> {
  // The name goes into the text as stored now: whatever changed since the draft (a fix, typing) stays.
  let current: string | null;
  try {
    current = await ai.storedText(nodeId);
  } catch (error) {
    reportFailure(error, { failure: "Failed to read the chapter for the placeholder replacement", notice: REPLACE_UNREAD });
    return;
  }
  if (current === null) return;
  const next = replacePlaceholder(current, role, name);
  if (next === current) return;
  if (!(await ai.write(nodeId, next))) {
    // The log names the node whose text is unsaved.
    reportFailure(nodeId, {
      failure: "Failed to persist placeholder replacement",
      notice: "Replacement applied locally but couldn't be saved — try saving manually",
    });
  }
  await ai.relist();
}

/** Creates the named character and puts its name in place of the role's placeholders; true when created. */
export async function createFromPlaceholder(ai: DraftAiAccess, queue: PlaceholderQueue | null, role: string, name: string): Promise<boolean> {
  if (!queue) return false;
  const trimmed = name.trim();
  if (trimmed === "") {
    notify.error("Type a name first");
    return false;
  }
  const payload = emptyCharacterProfile();
  payload.coreInfo.fullName = trimmed;
  payload.coreInfo.profession = role;
  const created = await callOrReport(
    "create_character",
    { input: { projectId: queue.projectId, payload } },
    { failure: "Failed to create character from placeholder", notice: "Couldn't create the character — try again" },
  );
  if (!created.ok) return false;
  await applyPlaceholderResolution(ai, queue.nodeId, role, trimmed);
  markNamed(queue, role, trimmed);
  notify.success(`Created "${trimmed}" — replaces every [NEW_CHARACTER:${role}]`);
  void ai.reloadCharacters();
  return true;
}
