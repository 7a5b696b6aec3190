// The AI controls of the editor's toolbar and the bar that floats over a selection.
import { HelpCircle, Loader2, PenLine, Scissors, Sparkles, Stethoscope, Wand2 } from "lucide-react";
import { Button } from "../../../components/ui/button";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../../../components/ui/dropdown-menu";
import { Tooltip } from "../../../components/ui/tooltip";
import { countWords } from "../../../lib/word-count";
import { useDraftAi } from "./draft-ai";
import type { EditorSelection } from "./draft-provider";
import { STUCK_PROBLEMS } from "./revision-helper";

export function AiToolbar({ blank }: { blank: boolean }) {
  const { aiWorking, surgery, ops } = useDraftAi();
  if (aiWorking) {
    return (
      <span role="status" className="flex items-center gap-1.5 text-ai-strong">
        <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden="true" />
        AI writing...
      </span>
    );
  }
  return (
    <>
      <Button variant="outline" size="sm" onClick={() => void ops.handleAiDraft()}>
        <Sparkles className="h-3.5 w-3.5" aria-hidden="true" />
        Draft with AI
      </Button>
      <Button variant="ghost" size="sm" disabled={blank} onClick={() => void ops.handleAiRefine("polish")}>
        <Wand2 className="h-3.5 w-3.5" aria-hidden="true" />
        Polish
      </Button>
      <Button variant="ghost" size="sm" disabled={blank} onClick={() => void ops.handleAiRefine("expand")}>
        Expand
      </Button>
      <Button variant="ghost" size="sm" disabled={blank} onClick={() => void ops.handleAiRefine("shorten")}>
        Shorten
      </Button>
      <Button variant="ghost" size="sm" disabled={blank} onClick={() => ops.setRevisionOpen(true)}>
        <PenLine className="h-3.5 w-3.5" aria-hidden="true" />
        Revise
      </Button>
      <Tooltip content="Scene Surgery — show categorized improvement suggestions" side="bottom">
        <Button variant={surgery.mode ? "outline" : "ghost"} size="sm" aria-pressed={surgery.mode} disabled={blank} onClick={ops.toggleSurgeryMode}>
          <Stethoscope className="h-3.5 w-3.5" aria-hidden="true" />
          Surgery
        </Button>
      </Tooltip>
    </>
  );
}

/** The writing coach's menu; it sits at the end of the toolbar. */
export function StuckMenu() {
  const { ops } = useDraftAi();
  return (
    <DropdownMenu>
      <Tooltip content="I'm stuck" side="bottom">
        <DropdownMenuTrigger asChild>
          <Button variant="ghost" size="sm">
            <HelpCircle className="h-3.5 w-3.5" aria-hidden="true" />
            I&apos;m Stuck
          </Button>
        </DropdownMenuTrigger>
      </Tooltip>
      <DropdownMenuContent align="end">
        {STUCK_PROBLEMS.map((problem) => (
          <DropdownMenuItem key={problem.id} onSelect={() => void ops.handleStuckHelper(problem.id)}>
            {problem.label}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

export function SelectionBar({ selection }: { selection: EditorSelection | null }) {
  const { aiWorking, pendingProposal, ops } = useDraftAi();
  if (!selection || aiWorking || pendingProposal) return null;
  const words = countWords(selection.text);
  return (
    <div
      role="toolbar"
      aria-label="Selection tools"
      className="absolute top-2 left-1/2 z-10 flex -translate-x-1/2 items-center gap-1 rounded-lg border bg-popover px-2 py-1 text-sm text-popover-foreground shadow-lg"
    >
      <span className="px-1 text-xs text-muted-foreground">{words} words selected</span>
      <Button variant="ghost" size="sm" onClick={() => void ops.handleSceneSurgery("refine")}>
        Refine
      </Button>
      <Button variant="ghost" size="sm" onClick={() => void ops.handleSceneSurgery("expand")}>
        Expand
      </Button>
      <Button variant="ghost" size="sm" onClick={() => void ops.handleSceneSurgery("replace")}>
        Rewrite
      </Button>
      <Button variant="ghost" size="sm" onClick={() => void ops.handleSceneSurgery("insert")}>
        Insert After
      </Button>
      <Button variant="ghost" size="sm" onClick={() => ops.setCustomOpen(true)}>
        <Scissors className="h-3.5 w-3.5" aria-hidden="true" />
        Custom...
      </Button>
    </div>
  );
}
