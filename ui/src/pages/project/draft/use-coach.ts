// The writing coach ("stuck helper"): the model's advice on one problem with the open node.
import { useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { buildStoryContext, noAnswerNotice, runChat } from "../../../ai";
import type { DraftAiAccess } from "./draft-ai-access";
import { coachMessages } from "./revision-helper";

export interface CoachState {
  open: boolean;
  loading: boolean;
  text: string;
}

const COACH_CLOSED: CoachState = { open: false, loading: false, text: "" };

export interface Coach {
  coach: CoachState;
  handleStuckHelper: (problemId: string) => Promise<void>;
  closeCoach: () => void;
}

export function useCoach(ai: DraftAiAccess): Coach {
  const [coach, setCoach] = useState<CoachState>(COACH_CLOSED);
  return {
    coach,
    handleStuckHelper: async (problemId) => {
      const { node, text, project } = ai.peek();
      if (!node) return;
      setCoach({ open: true, loading: true, text: "" });
      try {
        const messages = coachMessages(problemId, project ? buildStoryContext(project) : "", text, node.nodeType, node.title);
        const answer = await runChat(messages, { temperature: 0.8, maxTokens: 2048 });
        setCoach((old) => ({ ...old, text: answer }));
      } catch (error) {
        reportFailure(error, { failure: "Stuck helper failed", notice: (e) => noAnswerNotice(e) ?? "Stuck helper failed" });
        setCoach((old) => ({ ...old, text: "Sorry, the AI assistant couldn't generate suggestions right now. Please try again." }));
      } finally {
        setCoach((old) => ({ ...old, loading: false }));
      }
    },
    closeCoach: () => setCoach(COACH_CLOSED),
  };
}
