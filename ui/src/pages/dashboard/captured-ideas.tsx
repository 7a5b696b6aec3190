// The panel of captured ideas still waiting to be triaged: the first ten with their kind, each
// with Mark as triaged and Delete; the badge counts them all.
import { Check, Lightbulb, X } from "lucide-react";
import type { QuickIdea } from "../../core/records/quick-ideas";
import { Button } from "../../components/ui/button";
import { Tooltip, TooltipProvider } from "../../components/ui/tooltip";
import { clampedIdea, ideaForName } from "./dashboard-projects";

/** How many waiting ideas the panel lists; its badge counts them all. */
const IDEAS_SHOWN = 10;

const typeLabel = (type: string) => type.charAt(0).toUpperCase() + type.slice(1);


export interface CapturedIdeasProps {
  ideas: QuickIdea[];
  /** Gets the row's place in the panel, so the focus can move to the row taking its place. */
  onTriage: (idea: QuickIdea, index: number) => void;
  onDelete: (idea: QuickIdea, index: number) => void;
}

export function CapturedIdeas({ ideas, onTriage, onDelete }: CapturedIdeasProps) {
  return (
    <section
      data-tour="dashboard-ideas"
      aria-labelledby="captured-ideas-heading"
      className="rounded-xl border bg-card shadow-sm"
    >
      <header className="flex items-center gap-2 border-b px-5 py-3.5">
        <Lightbulb className="h-4 w-4 text-warning" aria-hidden="true" />
        <h2 id="captured-ideas-heading" className="text-sm font-semibold">
          Captured Ideas
        </h2>
        <span
          data-testid="ideas-count"
          className="rounded-full bg-warning/15 px-2 py-0.5 text-2xs font-semibold text-warning-strong tabular-nums"
        >
          {ideas.length}
        </span>
      </header>
      <TooltipProvider delayDuration={300}>
        <ul className="divide-y">
          {ideas.slice(0, IDEAS_SHOWN).map((idea, index) => (
            <li
              key={idea.id}
              data-testid="captured-idea"
              className="group flex items-start gap-3 px-5 py-3 transition-colors hover:bg-muted/30"
            >
              <span className="mt-0.5 shrink-0 rounded-full border px-2 py-0.5 text-2xs font-medium text-muted-foreground">
                {typeLabel(idea.ideaType)}
              </span>
              <p dir="auto" className="line-clamp-4 min-w-0 flex-1 text-sm leading-relaxed break-words whitespace-pre-wrap">
                {clampedIdea(idea.content)}
              </p>
              <div className="flex shrink-0 gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
                <Tooltip content="Mark as triaged" side="top">
                  <Button
                    variant="ghost"
                    size="icon"
                    className="h-7 w-7 hover:bg-success/10 hover:text-success-strong"
                    data-idea-triage=""
                    aria-label={`Mark as triaged: ${ideaForName(idea.content)}`}
                    onClick={() => onTriage(idea, index)}
                  >
                    <Check className="h-4 w-4" aria-hidden="true" />
                  </Button>
                </Tooltip>
                <Tooltip content="Delete" side="top">
                  <Button
                    variant="ghost"
                    size="icon"
                    className="h-7 w-7 hover:bg-destructive/10 hover:text-destructive"
                    aria-label={`Delete: ${ideaForName(idea.content)}`}
                    onClick={() => onDelete(idea, index)}
                  >
                    <X className="h-4 w-4" aria-hidden="true" />
                  </Button>
                </Tooltip>
              </div>
            </li>
          ))}
        </ul>
      </TooltipProvider>
    </section>
  );
}
