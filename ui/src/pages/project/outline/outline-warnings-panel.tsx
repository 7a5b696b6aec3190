// "Outline warnings": what the writer may want to fix before drafting, each dismissible for as
// long as the tab is open. An outline whose scenes share their words can have a warning for
// almost every pair of scenes: the first few are listed, then how many more, shown on request.
import { AlertTriangle, X } from "lucide-react";
import { memo, useState } from "react";
import { Tooltip } from "../../../components/ui/tooltip";
import type { OutlineWarning } from "./outline-warnings";

/** The warnings listed before the writer asks for more, and how many more each request lists. */
export const WARNINGS_SHOWN = 5;
export const WARNINGS_MORE = 20;

function OutlineWarningsPanelView({ warnings, onDismiss }: { warnings: OutlineWarning[]; onDismiss: (id: string) => void }) {
  const [shown, setShown] = useState(WARNINGS_SHOWN);
  if (warnings.length === 0) return null;
  const more = Math.max(0, warnings.length - shown);
  return (
    <section
      className="rounded-lg border border-warning/60 bg-warning/10 p-4"
      aria-labelledby="outline-warnings-heading"
      data-testid="outline-warnings"
    >
      <h2 id="outline-warnings-heading" className="flex items-center gap-2 text-sm font-semibold">
        <AlertTriangle className="h-4 w-4 text-warning-strong" aria-hidden="true" />
        Outline warnings
        <span className="rounded-full bg-warning px-2 py-0.5 text-xs text-warning-foreground">{warnings.length}</span>
      </h2>
      <ul className="mt-3 flex flex-col gap-2">
        {warnings.slice(0, shown).map((warning) => (
          <li key={warning.id} className="flex items-start gap-2 rounded-md bg-card/70 p-2.5" data-testid="outline-warning">
            <div className="min-w-0 flex-1">
              <p className="text-sm font-medium [overflow-wrap:anywhere]">{warning.message}</p>
              <p className="text-xs text-muted-foreground [overflow-wrap:anywhere]">{warning.detail}</p>
            </div>
            <Tooltip content="Dismiss this warning for the session" side="left">
              <button
                type="button"
                aria-label="Dismiss this warning for the session"
                className="rounded p-1 text-muted-foreground hover:bg-accent/40 hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:outline-none"
                onClick={() => onDismiss(warning.id)}
              >
                <X className="h-4 w-4" aria-hidden="true" />
              </button>
            </Tooltip>
          </li>
        ))}
      </ul>
      {more > 0 ? (
        <p className="mt-2 flex items-center gap-2 text-xs text-muted-foreground">
          <span data-testid="outline-warnings-more">{more.toLocaleString()} more</span>
          <button
            type="button"
            className="rounded px-1.5 py-0.5 font-medium text-foreground underline-offset-2 hover:underline focus-visible:ring-2 focus-visible:ring-ring/50 focus-visible:outline-none"
            onClick={() => setShown((old) => old + WARNINGS_MORE)}
          >
            Show {Math.min(more, WARNINGS_MORE)} more
          </button>
        </p>
      ) : null}
    </section>
  );
}

export const OutlineWarningsPanel = memo(OutlineWarningsPanelView);
