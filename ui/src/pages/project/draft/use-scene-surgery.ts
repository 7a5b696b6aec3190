// Scene Surgery: the open node's (or selection's) metrics and the model's suggestions, and applying
// one as a proposal for review. Closing it or opening another node drops late answers.
import { useEffect, useRef, useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { getProviderConfig, parseModelJson, runChat, runChatStream } from "../../../ai";
import { notify } from "../../../components/notifications";
import { cleanAndNotify, validSelection, type AiActionContext } from "./ai-text-actions";
import { replaceRange } from "./proposal";
import { analysisMessages, applyMessages, sceneMetrics, suggestionsOf, SURGERY_SCHEMA, type SceneMetrics, type SurgerySuggestion } from "./scene-surgery";

export interface SurgeryState {
  mode: boolean;
  analyzing: boolean;
  applyingIndex: number | null;
  notice: string | null;
  metrics: SceneMetrics | null;
  suggestions: SurgerySuggestion[];
}

export interface SceneSurgery {
  surgery: SurgeryState;
  /** The mode as last set, read at call time. */
  isOn: () => boolean;
  runAnalysis: () => Promise<void>;
  toggle: () => void;
  apply: (index: number) => Promise<void>;
}

const SURGERY_OFF: SurgeryState = { mode: false, analyzing: false, applyingIndex: null, notice: null, metrics: null, suggestions: [] };

const LM_STUDIO_NOTICE =
  "LM Studio's JSON output isn't grammar-constrained, so suggestions may occasionally miss a field. Switch to Ollama for the most reliable output.";

/** `refine` stages a Polish instead when LM Studio's answer holds no suggestions. */
export function useSceneSurgery(ctx: AiActionContext, selectedId: string | null, refine: () => void): SceneSurgery {
  const [surgery, setSurgery] = useState<SurgeryState>(SURGERY_OFF);
  const surgeryRef = useRef(surgery);
  /** Bumped when Scene Surgery closes or the open node changes: late answers are dropped. */
  const surgeryRun = useRef(0);
  useEffect(() => {
    surgeryRef.current = surgery;
  });
  // Scene Surgery's suggestions are about the node they were made for.
  useEffect(() => {
    surgeryRun.current += 1;
    setSurgery(SURGERY_OFF);
  }, [selectedId]);
  const off = () => {
    surgeryRun.current += 1;
    setSurgery(SURGERY_OFF);
  };

  const runAnalysis = async () => {
    const { nodeId, text, project } = ctx.ai.peek();
    if (!project || !nodeId || text.trim() === "") {
      notify.info("Nothing to analyze — write some text first");
      return;
    }
    const run = ++surgeryRun.current;
    const current = () => surgeryRun.current === run;
    const selected = validSelection(ctx.selection(), text);
    const target = selected?.text ?? text;
    const metrics = sceneMetrics(target);
    setSurgery((old) => ({ ...old, mode: true, analyzing: true, notice: null, metrics }));
    try {
      const provider = (await getProviderConfig()).id;
      const answer = await runChat(analysisMessages(target, selected !== null, metrics, project.style), {
        temperature: 0.7,
        maxTokens: 1500,
        jsonFormat: true,
        timeoutMs: 600_000,
        jsonSchema: provider === "ollama" ? SURGERY_SCHEMA : null,
      });
      if (!current()) return;
      let suggestions: SurgerySuggestion[] = [];
      try {
        suggestions = suggestionsOf(parseModelJson(answer));
      } catch (error) {
        console.warn("Surgery analyze output wasn't parseable JSON:", error, answer.slice(0, 400));
      }
      if (suggestions.length === 0) {
        if (provider === "lmstudio") {
          off();
          notify.info("LM Studio didn't return parseable suggestions — staging a Polish proposal for your review instead.");
          refine();
        } else {
          notify.error("Scene Surgery couldn't parse the AI response. Try again.");
          setSurgery((old) => ({ ...old, suggestions: [] }));
        }
        return;
      }
      setSurgery((old) => ({ ...old, suggestions, notice: provider === "lmstudio" ? LM_STUDIO_NOTICE : null }));
    } catch (error) {
      reportFailure(error, { failure: "Scene Surgery analyze failed", notice: "Scene Surgery analysis failed", quiet: !current() });
      if (current()) setSurgery((old) => ({ ...old, suggestions: [] }));
    } finally {
      if (current()) setSurgery((old) => ({ ...old, analyzing: false }));
    }
  };

  const apply = async (index: number) => {
    const { ai, work } = ctx;
    const { nodeId, text, project } = ai.peek();
    const suggestion = surgeryRef.current.suggestions[index];
    if (!project || !nodeId || !suggestion || surgeryRef.current.applyingIndex !== null) return;
    if (!work.start(nodeId)) return;
    setSurgery((old) => ({ ...old, applyingIndex: index }));
    const selected = validSelection(ctx.selection(), text);
    const action = `surgery-apply:${suggestion.category}`;
    try {
      const answer = await runChatStream(applyMessages(selected?.text ?? text, selected !== null, suggestion, project.style), () => undefined, {
        temperature: 0.7,
        maxTokens: 4096,
      });
      const cleaned = cleanAndNotify(answer.trim(), action, project.style);
      work.stage({
        nodeId,
        action,
        original: text,
        proposed: replaceRange(text, selected, cleaned.text),
        displayLabel: `Scene Surgery — ${suggestion.title}`,
        ...(selected ? { affectedRange: { start: selected.start, end: selected.end } } : {}),
        ...(cleaned.placeholders.length > 0 ? { queuedPlaceholders: cleaned.placeholders } : {}),
      });
    } catch (error) {
      reportFailure(error, { failure: "Scene Surgery apply failed", notice: "Couldn't apply that suggestion" });
    } finally {
      work.end();
      setSurgery((old) => ({ ...old, applyingIndex: null }));
    }
  };

  return {
    surgery,
    isOn: () => surgeryRef.current.mode,
    runAnalysis,
    toggle: () => {
      if (surgeryRef.current.mode) {
        off();
        return;
      }
      setSurgery({ ...SURGERY_OFF, mode: true });
      void runAnalysis();
    },
    apply,
  };
}
