// The Characters tab's AI: "AI Generate" for a new character, and one section written again,
// reviewed field by field before it is stored. An answer for a book or character the writer has
// left is dropped. A generated character is stored and listed whenever its answer comes, but opens
// only for a writer who waited for it: one who opened another character or types meanwhile keeps
// the open character and the focus.
import { useState } from "react";
import { buildStoryContext, parseModelJson, runChat } from "../../../ai";
import { reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { isTextEntry } from "../../../lib/text-entry";
import { generatedProfile, generationMessages, proposedSection, regenerationMessages } from "./character-ai";
import { sectionLayout, withSection, type SectionKey } from "./profile-sections";
import type { CharactersState } from "./use-characters";

export interface SectionProposal {
  characterId: string;
  section: SectionKey;
  before: unknown;
  after: unknown;
}

const GENERATE_FAILURE = "Failed to generate character profile";

/** A failed regeneration shows the failure's own text where it has one, else a plain notice. */
const regenerationFailureText = (error: unknown) => (error instanceof Error && error.message ? error.message : "Section regeneration failed");

export function useCharacterAi(data: CharactersState) {
  const [generating, setGenerating] = useState(false);
  const [regenSection, setRegenSection] = useState<SectionKey | null>(null);
  const [notesOpen, setNotesOpen] = useState(false);
  const [notes, setNotes] = useState("");
  const [regenerating, setRegenerating] = useState(false);
  const [proposal, setProposal] = useState<SectionProposal | null>(null);
  const [applying, setApplying] = useState(false);

  const generate = async () => {
    const forProject = data.currentProjectId();
    const openWhenAsked = data.editingNow().id;
    const writerWaited = () => data.editingNow().id === openWhenAsked && !isTextEntry(document.activeElement);
    setGenerating(true);
    try {
      const context = data.project ? buildStoryContext(data.project) : null;
      const messages = generationMessages(context, data.characters.map((c) => c.payload));
      const answer = await runChat(messages, { temperature: 0.8, maxTokens: 2000, jsonFormat: true });
      const profile = generatedProfile(parseModelJson(answer));
      if (data.currentProjectId() !== forProject) return;
      await data.createCharacter(profile, GENERATE_FAILURE, writerWaited);
    } catch (error) {
      // The model's answer failed or made no profile; a refused store was reported by its call.
      reportFailure(error, { failure: "Failed to generate character", notice: GENERATE_FAILURE });
    } finally {
      setGenerating(false);
    }
  };

  const startRegeneration = (section: SectionKey) => {
    if (data.selectedId === null) {
      notify.message("Select a character first");
      return;
    }
    setRegenSection(section);
    setNotes("");
    setNotesOpen(true);
  };

  const runRegeneration = async () => {
    const project = data.project;
    const section = regenSection;
    if (!project || section === null) return;
    const { id, profile } = data.editingNow();
    if (id === null) return;
    const forProject = data.currentProjectId();
    setRegenerating(true);
    try {
      const messages = regenerationMessages(buildStoryContext(project), profile, section, notes);
      const answer = await runChat(messages, { maxTokens: 1500, jsonFormat: true, timeoutMs: 600000 });
      const after = proposedSection(section, parseModelJson(answer));
      setNotesOpen(false);
      if (data.currentProjectId() !== forProject || data.editingNow().id !== id) return;
      setProposal({ characterId: id, section, before: profile[section], after });
    } catch (error) {
      reportFailure(error, { failure: "Character section regen failed", notice: regenerationFailureText });
    } finally {
      setRegenerating(false);
    }
  };

  const accept = async () => {
    if (!proposal) return;
    setApplying(true);
    try {
      await data.storeSection(proposal.characterId, (old) => withSection(old, proposal.section, proposal.after));
      notify.success(`${sectionLayout(proposal.section).title} updated`);
      setProposal(null);
    } catch (error) {
      reportFailure(error, { failure: "Failed to apply section regen", notice: "Couldn't apply the change" });
    } finally {
      setApplying(false);
    }
  };

  return {
    generating,
    generate,
    regenSection,
    notesOpen,
    setNotesOpen,
    notes,
    setNotes,
    regenerating,
    startRegeneration,
    runRegeneration,
    proposal,
    applying,
    accept,
    reject: () => setProposal(null),
  };
}
