// The Scene Surgery panel under the editor: the text's measures and the model's suggestions, each
// of which can be turned into a proposal for review.
import { Loader2, TriangleAlert, X } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { focusRingClass } from "../../../lib/a11y";
import { joinClassNames } from "../../../lib/join-class-names";
import { Badge } from "./ai-dialogs";
import { useDraftAi } from "./draft-ai";

const PRIORITY_CLASSES: Record<string, string> = {
  high: "border-danger/40 bg-danger/10 text-danger-strong",
  medium: "border-warning/50 bg-warning/10 text-warning-strong",
  low: "border-success/40 bg-success/10 text-success-strong",
};

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex flex-col rounded-md border bg-background px-3 py-1.5">
      <span className="text-xs text-muted-foreground">{label}</span>
      <span className="text-base font-semibold">{value}</span>
    </div>
  );
}

export function SurgeryPanel() {
  const { surgery, ops } = useDraftAi();
  if (!surgery.mode) return null;
  const { metrics, suggestions, analyzing, notice, applyingIndex } = surgery;
  return (
    <section aria-label="Scene Surgery" className="flex max-h-[40vh] shrink-0 flex-col gap-2 overflow-y-auto border-t bg-card/60 px-4 pt-3 pb-16">
      <div className="flex items-center gap-2">
        <h3 className="text-sm font-semibold">Scene Surgery</h3>
        {analyzing ? <Loader2 className="h-3.5 w-3.5 animate-spin text-muted-foreground" aria-hidden="true" /> : null}
        <button
          type="button"
          aria-label="Close Scene Surgery panel"
          className={joinClassNames("ml-auto rounded-sm opacity-70 hover:opacity-100", focusRingClass)}
          onClick={ops.toggleSurgeryMode}
        >
          <X className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>
      {notice ? (
        <p className="flex gap-2 rounded-md border border-warning/50 bg-warning/10 px-3 py-2 text-xs text-warning-strong">
          <TriangleAlert className="mt-0.5 h-3.5 w-3.5 shrink-0" aria-hidden="true" />
          {notice}
        </p>
      ) : null}
      {metrics ? (
        <div className="grid grid-cols-3 gap-2">
          <Tile label="Word count" value={metrics.wordCount.toLocaleString()} />
          <Tile label="Dialogue" value={`${metrics.dialoguePercentage}%`} />
          <Tile label="Avg sentence" value={`${metrics.averageSentenceLength} w`} />
        </div>
      ) : null}
      <h4 className="text-xs font-semibold tracking-wide text-muted-foreground uppercase">Improvement suggestions</h4>
      {suggestions.length === 0 ? (
        <p className="text-sm text-muted-foreground">
          {analyzing ? "Analyzing scene..." : notice ? null : "No suggestions yet. Click Surgery Mode again to analyze."}
        </p>
      ) : (
        <ul className="flex flex-col gap-2">
          {suggestions.map((suggestion, at) => (
            <li key={at} data-testid="surgery-suggestion" className="flex flex-col gap-1 rounded-md border bg-background p-3">
              <div className="flex flex-wrap items-center gap-2">
                <span className="min-w-0 flex-1 font-medium [overflow-wrap:anywhere]">{suggestion.title}</span>
                {suggestion.category ? <Badge className="bg-muted">{suggestion.category}</Badge> : null}
                {suggestion.priority ? <Badge className={PRIORITY_CLASSES[suggestion.priority] ?? "bg-muted"}>{suggestion.priority}</Badge> : null}
                <Button size="sm" disabled={applyingIndex !== null || analyzing} onClick={() => void ops.applySurgerySuggestion(at)}>
                  {applyingIndex === at ? "Applying..." : "Apply"}
                </Button>
              </div>
              {suggestion.description ? <p className="text-sm text-muted-foreground [overflow-wrap:anywhere]">{suggestion.description}</p> : null}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
