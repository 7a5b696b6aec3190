// The Chat tab's state and actions: the stored conversation, the chosen partner, sending a question
// and streaming the reply, clearing. A reply under way runs on when the tab closes or another book
// opens: it is still stored under the book it was asked in.
import { useCallback, useEffect, useRef, useState } from "react";
import { callOrReport, reportFailure } from "../../../components/call-or-report";
import { getModelProfile, runChatStream, type AiRequestOptions } from "../../../ai";
import { callCommand } from "../../../core/commands";
import type { Character } from "../../../core/records/characters";
import type { ChatMessage } from "../../../core/records/chat-messages";
import type { Project } from "../../../core/records/projects";
import { characterDisplayName } from "../../../lib/character-template";
import { buildAssistantPrompt, buildCharacterPrompt } from "./chat-prompts";
import { ASSISTANT_LABEL, ASSISTANT_VALUE, requestHistory, storedReply } from "./chat-history";

/** Where a send stands: storing the question, or waiting for the reply. */
export type SendPhase = "idle" | "storing" | "replying";

const ASSISTANT_TEMPERATURE = 0.4;

/** The text a failed reply is explained with. */
function failureReason(failure: unknown): string {
  const message = failure instanceof Error ? failure.message : typeof failure === "string" ? failure : "";
  return message.trim() !== "" ? message : "Make sure your AI provider is running.";
}

/** The Writing Assistant's prompt from the book's whole story bible. */
async function assistantPrompt(projectId: string, question: string, budget: number): Promise<string> {
  const [project, characters, worldItems, consistencyItems, nodes, relationships] = await Promise.all([
    callCommand("get_project", { id: projectId }),
    callCommand("list_characters", { projectId }),
    callCommand("list_worldbuilding_items", { projectId }),
    callCommand("list_consistency_items", { projectId }),
    callCommand("list_chapters", { projectId }),
    callCommand("list_relationships", { projectId }).catch(() => []),
  ]);
  const compass = await callCommand("get_story_compass", { projectId }).catch(() => null);
  return buildAssistantPrompt({ project, characters, worldItems, consistencyItems, compass, nodes, relationships, question, budget });
}

export function useChat(projectId: string, onProjectUpdate?: (project: Project) => void) {
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [loading, setLoading] = useState(true);
  const [input, setInput] = useState("");
  const [characters, setCharacters] = useState<Character[]>([]);
  const [selection, setSelection] = useState(ASSISTANT_VALUE);
  const [announcement, setAnnouncement] = useState("");
  // A send under way belongs to the book it was started in, by the book's id.
  const [pending, setPending] = useState<Record<string, { phase: SendPhase; text: string }>>({});
  const currentProject = useRef(projectId);
  const sendingFor = useRef(new Set<string>());
  // The writer's own choice of partner outranks the stored one when it comes first.
  const chosen = useRef(false);

  useEffect(() => {
    currentProject.current = projectId;
    chosen.current = false;
    let live = true;
    setLoading(true);
    setMessages([]);
    setCharacters([]);
    setSelection(ASSISTANT_VALUE);
    setAnnouncement("");
    void callOrReport("list_chat_messages", { projectId }, { failure: "Failed to load messages" }).then((outcome) => {
      if (live && outcome.ok) setMessages(outcome.answer);
      if (live) setLoading(false);
    });
    void callOrReport("list_characters", { projectId }, { failure: "Failed to load characters", quiet: true }).then((outcome) => {
      if (live && outcome.ok) setCharacters(outcome.answer);
    });
    callCommand("get_project", { id: projectId }).then(
      (project) => {
        if (live && !chosen.current) setSelection(project.selectedCharacterId ? project.selectedCharacterId : ASSISTANT_VALUE);
      },
      (error: unknown) => console.warn("Failed to hydrate chat character selection:", error),
    );
    return () => {
      live = false;
    };
  }, [projectId]);

  // A selection naming a character the book no longer lists (deleted, or left behind with a
  // series) reads as the Writing Assistant.
  const selectedCharacter = characters.find((c) => c.id === selection) ?? null;
  const characterName = selectedCharacter ? characterDisplayName(selectedCharacter.payload) : null;
  const partnerLabel = characterName ?? ASSISTANT_LABEL;
  const phase: SendPhase = pending[projectId]?.phase ?? "idle";
  const streamingText = pending[projectId]?.text ?? "";

  /** Re-reads the stored conversation of `forProject`; answers it, or null when it failed. */
  const reload = useCallback(async (forProject: string): Promise<ChatMessage[] | null> => {
    try {
      const list = await callCommand("list_chat_messages", { projectId: forProject });
      if (currentProject.current === forProject) setMessages(list);
      return list;
    } catch (error) {
      // Only the book on screen hears of a failed read.
      reportFailure(error, { failure: "Failed to load messages", quiet: currentProject.current !== forProject });
      return null;
    }
  }, []);

  const choosePartner = useCallback(
    (value: string) => {
      chosen.current = true;
      setSelection(value);
      callCommand("update_project", { id: projectId, input: { selectedCharacterId: value === ASSISTANT_VALUE ? "" : value } }).then(
        (project) => onProjectUpdate?.(project),
        (error: unknown) => console.warn("Failed to persist chat character selection:", error),
      );
    },
    [projectId, onProjectUpdate],
  );

  const send = useCallback(async () => {
    const question = input.trim();
    if (question === "" || sendingFor.current.has(projectId)) return;
    const forProject = projectId;
    const heldBefore = messages;
    const character = selectedCharacter;
    const name = characterName;
    sendingFor.current.add(forProject);
    const setPhase = (next: SendPhase, text = "") => setPending((old) => ({ ...old, [forProject]: { phase: next, text } }));
    try {
      // The question stays in the input until it is stored, so a failed save loses nothing.
      setPhase("storing");
      const stored = await callOrReport(
        "create_chat_message",
        { input: { projectId: forProject, role: "user", content: question } },
        { failure: "Failed to save user message", notice: "Failed to send message" },
      );
      if (!stored.ok) return;
      if (currentProject.current === forProject) setInput((current) => (current.trim() === question ? "" : current));
      await reload(forProject);

      setPhase("replying");
      try {
        const profile = await getModelProfile();
        const system = character
          ? buildCharacterPrompt(await callCommand("get_project", { id: forProject }), character, profile.chatContextBudget)
          : await assistantPrompt(forProject, question, profile.chatContextBudget);
        const history = requestHistory(heldBefore, profile.chatHistoryDepth, question, name);
        const options: AiRequestOptions = character ? {} : { temperature: ASSISTANT_TEMPERATURE };
        const reply = await runChatStream(
          [{ role: "system", content: system }, ...history],
          (text) => setPhase("replying", text),
          options,
        );
        setPhase("replying");
        await callCommand("create_chat_message", {
          input: { projectId: forProject, role: "assistant", content: storedReply(reply, name) },
        });
        const list = await reload(forProject);
        const last = list?.at(-1);
        if (last && last.role !== "user" && currentProject.current === forProject) {
          setAnnouncement(name !== null ? last.content : `${ASSISTANT_LABEL} replied: ${last.content}`);
        }
      } catch (error) {
        reportFailure(error, { failure: "Chat error", notice: (e) => `Failed to get a response. ${failureReason(e)}` });
      }
    } finally {
      sendingFor.current.delete(forProject);
      setPending(({ [forProject]: _done, ...others }) => others);
    }
  }, [input, projectId, messages, selectedCharacter, characterName, reload]);

  const clear = useCallback(async () => {
    const cleared = await callOrReport("clear_chat_messages", { projectId }, { failure: "Failed to clear messages", notice: "Failed to clear chat history" });
    if (cleared.ok && currentProject.current === projectId) setMessages([]);
  }, [projectId]);

  return {
    messages,
    loading,
    input,
    setInput,
    characters,
    selectedCharacter,
    characterName,
    partnerLabel,
    phase,
    streamingText,
    announcement,
    choosePartner,
    send,
    clear,
  };
}
