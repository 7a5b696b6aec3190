// The Outline tab's AI: a whole outline from the idea (also started by the workspace once, for a new
// book), an act or a scene written again or more proposed, each reviewed before it is stored, and
// the emotional arc. While one of them runs the outline takes no edit, and a result lands on the
// acts and scenes it was asked for, found again by themselves or their ids.
import { useCallback, useEffect, useRef, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { buildStoryContext, extractJson, noAnswerNotice, parseModelJson, runChat } from "../../../ai";
import { notify } from "../../../components/notifications";
import { callCommand } from "../../../core/commands";
import type { Project } from "../../../core/records/projects";
import { applyArc, arcElements, arcMessages, arcScenes, ARC_OPTIONS, ARC_TEXTS } from "./arc-analysis";
import { GENERATION_OPTIONS, GENERATION_TEXTS, generationDoneText, generationMessages, outlineBatchFromAnswer } from "./outline-generation";
import { readOutline } from "./outline-model";
import {
  ADD_SCENES_COUNT,
  applyRegeneration,
  readRegenerationAnswer,
  REGENERATION_TEXTS,
  REGENERATION_TIMEOUT_MS,
  REGENERATION_TOKENS,
  regenerationMessages,
  type RegenerationKind,
  type RegenerationProposal,
  type RegenerationRequest,
} from "./outline-regeneration";
import type { UseOutline } from "./use-outline";

export interface OutlineAiOptions {
  projectId: string;
  project: Project;
  onProjectUpdate: (project: Project) => void;
  autoGenerate: boolean;
  onGenerationComplete: () => void;
  store: UseOutline;
  /** Folds every act but `index`. */
  expandOnly: (index: number) => void;
  /** Unfolds `index` as well. */
  expandAlso: (index: number) => void;
}

const messageOf = (error: unknown, fallback: string): string =>
  error instanceof Error && error.message ? error.message : typeof error === "string" && error ? error : fallback;

const hasIdea = (project: Project) => typeof project.idea === "string" && project.idea.trim() !== "";

export function useOutlineAi({ projectId, project, onProjectUpdate, autoGenerate, onGenerationComplete, store, expandOnly, expandAlso }: OutlineAiOptions) {
  const [generating, setGenerating] = useState(false);
  const [analysing, setAnalysing] = useState(false);
  const [status, setStatus] = useState<string | null>(null);
  const [request, setRequest] = useState<RegenerationRequest | null>(null);
  const [notesOpen, setNotesOpen] = useState(false);
  const [notes, setNotes] = useState("");
  const [regenerating, setRegenerating] = useState(false);
  const [proposal, setProposal] = useState<RegenerationProposal | null>(null);
  const [applying, setApplying] = useState(false);
  const busy = useRef(false);

  const projectRef = useRef(project);
  const onUpdateRef = useRef(onProjectUpdate);
  useEffect(() => {
    projectRef.current = project;
    onUpdateRef.current = onProjectUpdate;
  });

  const generate = useCallback(
    async (automatic = false) => {
      if (busy.current) return;
      if (!automatic && store.current().acts.length > 0 && !window.confirm(GENERATION_TEXTS.replaceQuestion)) return;
      busy.current = true;
      setGenerating(true);
      setStatus(GENERATION_TEXTS.running);
      try {
        const answer = await runChat(generationMessages(buildStoryContext(projectRef.current)), GENERATION_OPTIONS);
        const batch = outlineBatchFromAnswer(extractJson(answer, "object"));
        setStatus(GENERATION_TEXTS.saving);
        const counts = await callCommand("populate_outline_batch", { input: { projectId, ...batch } });
        // Stored: from here on the generation has worked, whatever the re-read does.
        store.show(readOutline(batch.outline) ?? { acts: [] });
        expandOnly(0);
        notify.success(generationDoneText(counts.characterCount, counts.worldbuildingCount, counts.consistencyCount));
        const reread = await callOrReport("get_project", { id: projectId }, { failure: "Failed to load project", quiet: true });
        if (reread.ok) onUpdateRef.current(reread.answer);
      } catch (error) {
        reportFailure(error, {
          failure: "Failed to generate outline",
          // A model server that is not there, or a model too slow for its time-out, says so; every
          // other failure reads the same.
          notice: (e) => noAnswerNotice(e) ?? GENERATION_TEXTS.failed,
        });
      } finally {
        busy.current = false;
        setGenerating(false);
        setStatus(null);
      }
    },
    [projectId, store, expandOnly],
  );

  // The workspace's start for a new book: once while the tab is mounted, after the fresh read of
  // the project, and only for a book with an idea and no acts yet.
  const autoStarted = useRef(false);
  useEffect(() => {
    if (!autoGenerate || autoStarted.current || !store.ready || busy.current) return;
    if (!hasIdea(project) || store.outline.acts.length > 0) return;
    autoStarted.current = true;
    void generate(true).finally(onGenerationComplete);
  }, [autoGenerate, store.ready, store.outline, project, generate, onGenerationComplete]);

  const openRegeneration = useCallback(
    (kind: RegenerationKind, actIndex = 0, sceneIndex = 0) => {
      if (busy.current) return;
      const outline = store.current();
      const act = outline.acts[actIndex] ?? null;
      setRequest({ kind, actIndex, sceneIndex, count: ADD_SCENES_COUNT, act, scene: act?.scenes[sceneIndex] ?? null });
      setNotes("");
      setNotesOpen(true);
    },
    [store],
  );

  const runRegeneration = useCallback(async () => {
    if (!request || busy.current) return;
    busy.current = true;
    setRegenerating(true);
    try {
      const outline = store.current();
      const messages = regenerationMessages(request, outline, buildStoryContext(projectRef.current), notes);
      const answer = await runChat(messages, { maxTokens: REGENERATION_TOKENS[request.kind], jsonFormat: true, timeoutMs: REGENERATION_TIMEOUT_MS });
      const result = readRegenerationAnswer(request.kind, parseModelJson(answer, "object"));
      setProposal({ request, result, notes });
      setNotesOpen(false);
    } catch (error) {
      reportFailure(error, { failure: "Outline regeneration failed", notice: (e) => messageOf(e, REGENERATION_TEXTS.failed) });
    } finally {
      busy.current = false;
      setRegenerating(false);
    }
  }, [request, notes, store]);

  const accept = useCallback(async () => {
    if (!proposal || busy.current) return;
    busy.current = true;
    setApplying(true);
    const before = store.current();
    try {
      const { outline, expand } = applyRegeneration(before, proposal);
      if (expand !== null) expandAlso(expand);
      if (!(await store.commit(outline))) {
        // Nothing was stored: the outline goes back to what it was, and the proposal stays to retry.
        store.show(before);
        throw new Error("The outline could not be saved");
      }
      notify.success(REGENERATION_TEXTS.applied);
      setProposal(null);
    } catch (error) {
      reportFailure(error, { failure: "Failed to apply outline regeneration", notice: REGENERATION_TEXTS.applyFailed });
    } finally {
      busy.current = false;
      setApplying(false);
    }
  }, [proposal, store, expandAlso]);

  const analyse = useCallback(async () => {
    if (busy.current) return;
    const described = arcScenes(store.current());
    if (described.length === 0) {
      notify.message(ARC_TEXTS.noScenes);
      return;
    }
    busy.current = true;
    setAnalysing(true);
    setStatus(ARC_TEXTS.running);
    try {
      const nodes = await callCommand("list_chapters", { projectId }).catch(() => []);
      const answer = await runChat(arcMessages(described, nodes), ARC_OPTIONS);
      const elements = arcElements(parseModelJson(answer, "array"));
      const before = store.current();
      if (!(await store.commit(applyArc(before, described, elements)))) {
        // Nothing was stored: the arc goes back to what it was.
        store.show(before);
        throw new Error("");
      }
      notify.success(ARC_TEXTS.done);
    } catch (error) {
      reportFailure(error, { failure: "Failed to analyze emotional arc", notice: (e) => messageOf(e, ARC_TEXTS.failed) });
    } finally {
      busy.current = false;
      setAnalysing(false);
      setStatus(null);
    }
  }, [projectId, store]);

  return {
    generating,
    analysing,
    regenerating,
    applying,
    /** Yes while anything runs that the outline must hold still for. */
    locked: generating || analysing || regenerating || applying,
    status,
    generate: () => void generate(false),
    canGenerate: hasIdea(project),
    request,
    notesOpen,
    setNotesOpen: (open: boolean) => {
      if (!open && busy.current) return;
      setNotesOpen(open);
    },
    notes,
    setNotes,
    openRegeneration,
    runRegeneration: () => void runRegeneration(),
    proposal,
    accept: () => void accept(),
    reject: () => {
      if (!applying) setProposal(null);
    },
    analyse: () => void analyse(),
  };
}
