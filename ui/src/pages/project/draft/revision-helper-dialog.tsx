// The revision helper: the writer picks a goal, the model answers with exact before-and-after edits,
// and each accepted edit is made in place in the node the dialog was opened for.
import { Loader2 } from "lucide-react";
import { useRef, useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { parseModelJson, runChat } from "../../../ai";
import { notify } from "../../../components/notifications";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { joinClassNames } from "../../../lib/join-class-names";
import { useDraftAi } from "./draft-ai";
import { useDraft } from "./draft-provider";
import {
  applyRevision,
  findRevisionList,
  MAX_REVISION_SUGGESTIONS,
  REVISION_GOALS,
  revisionMessages,
  shownRawAnswer,
  type RevisionGoal,
  type RevisionSuggestion,
} from "./revision-helper";

function useRevisionHelper(nodeId: string) {
  const { actions } = useDraft();
  const [goal, setGoal] = useState<RevisionGoal | null>(null);
  const [suggestions, setSuggestions] = useState<RevisionSuggestion[]>([]);
  const [handled, setHandled] = useState<Set<number>>(new Set());
  const [loading, setLoading] = useState(false);
  const [raw, setRaw] = useState<string | null>(null);
  const run = useRef(0);

  const analyse = async (chosen: RevisionGoal) => {
    const mine = ++run.current;
    setGoal(chosen);
    setSuggestions([]);
    setHandled(new Set());
    setRaw(null);
    setLoading(true);
    try {
      const text = actions.ai.latestText(nodeId) ?? "";
      const answer = await runChat(revisionMessages(chosen, text), { jsonFormat: true });
      if (run.current !== mine) return;
      let value: unknown;
      try {
        value = parseModelJson(answer);
      } catch (error) {
        // The reply itself is shown in the dialog.
        setRaw(answer);
        reportFailure(error, { failure: "Revision suggestions: could not parse response", notice: "The model's reply wasn't valid JSON" });
        return;
      }
      const found = findRevisionList(value);
      if (!found) {
        setRaw(answer);
        reportFailure(answer, {
          failure: "Revision suggestions: no usable suggestions in response",
          notice: "The model replied, but not with suggestions Tallowind could read",
        });
        return;
      }
      setSuggestions(found.slice(0, MAX_REVISION_SUGGESTIONS));
    } catch (error) {
      reportFailure(error, { failure: "Revision analysis failed", quiet: run.current !== mine });
    } finally {
      if (run.current === mine) setLoading(false);
    }
  };

  const accept = (at: number) => {
    const current = actions.ai.latestText(nodeId);
    const next = current === null ? null : applyRevision(current, suggestions[at]);
    if (next === null) {
      // The card stays open: the writer can put the passage back or edit it and try again.
      notify.error("Could not find the original text to replace");
      return;
    }
    actions.ai.edit(nodeId, next);
    notify.success("Suggestion applied");
    setHandled((old) => new Set(old).add(at));
  };

  const back = () => {
    run.current += 1;
    setGoal(null);
    setSuggestions([]);
    setHandled(new Set());
    setRaw(null);
    setLoading(false);
  };

  return { goal, body: render(), back };

  function render() {
    if (!goal) {
      return (
        <div className="grid grid-cols-1 gap-2 sm:grid-cols-2">
          {REVISION_GOALS.map((g) => (
            <button
              key={g.id}
              type="button"
              className="flex flex-col items-start gap-0.5 rounded-md border p-3 text-left hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
              onClick={() => void analyse(g)}
            >
              <span className="font-medium">{g.label}</span>
              <span className="text-xs text-muted-foreground">{g.description}</span>
            </button>
          ))}
        </div>
      );
    }
    if (loading) {
      return (
        <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
          <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
          Analyzing your text...
        </p>
      );
    }
    if (suggestions.length === 0 && raw !== null) {
      return (
        <div className="flex flex-col gap-2 text-sm">
          <p>
            The model replied, but Tallowind couldn&apos;t read any suggestions out of it. This usually means the model ignored the requested
            format. Try again, or switch to a larger model if it keeps happening.
          </p>
          <p className="font-medium">What the model returned:</p>
          <pre className="max-h-60 overflow-auto rounded-md border bg-muted p-2 text-xs whitespace-pre-wrap [overflow-wrap:anywhere]">{shownRawAnswer(raw)}</pre>
        </div>
      );
    }
    if (suggestions.length === 0) {
      return <p className="text-sm text-muted-foreground">No suggestions generated. Try a different goal or ensure your chapter has enough text.</p>;
    }
    return (
      <ul className="flex max-h-[55vh] flex-col gap-2 overflow-y-auto">
        {suggestions.map((s, at) => {
          const done = handled.has(at);
          return (
            <li key={at} data-testid="revision-suggestion" className={joinClassNames("flex flex-col gap-1 rounded-md border p-3 text-sm", done && "opacity-50")}>
              <p className="text-muted-foreground line-through [overflow-wrap:anywhere]">{s.original}</p>
              <p className="[overflow-wrap:anywhere]">{s.revised}</p>
              {s.reason ? <p className="text-xs text-muted-foreground italic">{s.reason}</p> : null}
              {done ? null : (
                <div className="flex justify-end gap-2">
                  <Button size="sm" variant="outline" onClick={() => setHandled((old) => new Set(old).add(at))}>
                    Skip
                  </Button>
                  <Button size="sm" onClick={() => accept(at)}>
                    Accept
                  </Button>
                </div>
              )}
            </li>
          );
        })}
      </ul>
    );
  }
}

function OpenRevisionHelper({ nodeId }: { nodeId: string }) {
  const { ops } = useDraftAi();
  const { goal, body, back } = useRevisionHelper(nodeId);
  return (
    <Dialog open onOpenChange={(open) => !open && ops.setRevisionOpen(false)} title={goal ? goal.label : "Revision Helper"} className="max-w-2xl">
      {body}
      <div className="flex justify-end gap-2">
        {goal ? (
          <Button variant="outline" onClick={back}>
            Back to Goals
          </Button>
        ) : null}
        <Button variant="outline" onClick={() => ops.setRevisionOpen(false)}>
          Close
        </Button>
      </div>
    </Dialog>
  );
}

/** The dialog, bound to the node open when it was opened. */
export function RevisionHelperDialog() {
  const { revisionOpen } = useDraftAi();
  const { selectedId } = useDraft();
  if (!revisionOpen || !selectedId) return null;
  return <OpenRevisionHelper key={selectedId} nodeId={selectedId} />;
}
