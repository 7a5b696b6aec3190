// "Outline warnings": what the writer may want to fix before drafting, each dismissible for as
// long as the tab is open.
import { AlertTriangle, X } from "lucide-react";
import { Tooltip } from "../../../components/ui/tooltip";
import type { OutlineWarning } from "./outline-warnings";

export function OutlineWarningsPanel({ warnings, onDismiss }: { warnings: OutlineWarning[]; onDismiss: (id: string) => void }) {
  if (warnings.length === 0) return null;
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
        {warnings.map((warning) => (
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
    </section>
  );
}
