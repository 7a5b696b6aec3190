// The open character's links to others: a new link, a changed one and a removal, each answer kept
// only while the tab still shows the book it was made for.
import { callOrReport, type FailureReport } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import type { CharacterRelationship } from "../../../core/records/characters";
import { linkFailureText } from "../../../lib/relationships";
import type { CharactersCore } from "./characters-core";

export interface LinkInput {
  type: string;
  description: string;
  dynamics: string;
  history: string;
}

/** Stores a new link or changes one; true when it was stored. */
export async function saveLink(core: CharactersCore, existing: CharacterRelationship | null, partnerId: string, input: LinkInput): Promise<boolean> {
  const id = core.editing.current.id;
  if (id === null) return false;
  const forProject = core.projectRef.current;
  const texts = { description: input.description.trim(), dynamics: input.dynamics.trim(), history: input.history.trim() };
  // The notice depends on the core's reason: a pair linked in another book of the series is named as such.
  const report: FailureReport = { failure: "Failed to save relationship", notice: linkFailureText };
  if (existing) {
    const updated = await callOrReport("update_relationship", { id: existing.id, input: { type: input.type, ...texts } }, report);
    if (!updated.ok) return false;
    const answer = updated.answer;
    if (core.projectRef.current === forProject) core.setRelationships((old) => old.map((r) => (r.id === answer.id ? answer : r)));
    notify.success("Relationship updated");
  } else {
    const created = await callOrReport(
      "create_relationship",
      { input: { projectId: forProject, characterId1: id, characterId2: partnerId, type: input.type, ...texts } },
      report,
    );
    if (!created.ok) return false;
    const answer = created.answer;
    if (core.projectRef.current === forProject) core.setRelationships((old) => [...old, answer]);
    notify.success("Relationship added");
  }
  return true;
}

export async function removeLink(core: CharactersCore, relationship: CharacterRelationship): Promise<void> {
  const forProject = core.projectRef.current;
  const removed = await callOrReport("delete_relationship", { id: relationship.id }, { failure: "Failed to remove relationship" });
  if (!removed.ok) return;
  if (core.projectRef.current === forProject) core.setRelationships((old) => old.filter((r) => r.id !== relationship.id));
  notify.success("Relationship removed");
}
