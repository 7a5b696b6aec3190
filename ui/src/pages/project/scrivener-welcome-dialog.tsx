// The greeting after a Scrivener import: what came over and where each part lives now.
import {
  BookOpen,
  Camera,
  CheckCircle2,
  Download,
  FileText,
  Globe,
  LayoutGrid,
  PenTool,
  Users,
  type LucideIcon,
} from "lucide-react";
import { Button } from "../../components/ui/button";
import { Dialog } from "../../components/ui/dialog";
import { statBadgeText } from "./workspace-tabs";

const MAPPINGS: Array<{ icon: LucideIcon; from: string; to: string; detail: string }> = [
  { icon: PenTool, from: "Binder (folders & docs)", to: "Draft tab", detail: "Same hierarchy with drag-and-drop reordering" },
  { icon: Users, from: "Character Sheets", to: "Characters tab", detail: "Enhanced profiles with psychology, arcs, and relationships" },
  { icon: Globe, from: "Research / Places", to: "World tab", detail: "Locations, factions, history, magic systems, and more" },
  { icon: LayoutGrid, from: "Corkboard", to: "Outline tab → Corkboard view", detail: "Visual index cards with emotional arc tracking" },
  { icon: FileText, from: "Synopsis cards", to: "Outline tab → Scene summaries", detail: "Your synopses were imported as scene summaries" },
  { icon: Download, from: "Compile", to: "Exports tab", detail: "DOCX, PDF, TXT, and EPUB in two clicks — no learning curve" },
  { icon: Camera, from: "Snapshots", to: "Draft tab → Snapshots", detail: "Save and restore chapter versions anytime" },
  { icon: BookOpen, from: "Project Notes", to: "Idea tab + Story Compass", detail: "Story concept, style config, and creative guardrails" },
];

const EXTRAS: Array<[string, string]> = [
  ["AI drafting & revision", " — generate chapters, polish prose, overcome writer's block"],
  ["Consistency scanner", " — AI checks your chapters against character/world rules"],
  ["Emotional arc chart", " — visualize the emotional flow of your story"],
  ["Story Compass", " — define your creative north star to guide AI output"],
];

export interface ScrivenerWelcomeDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  stats: Record<string, unknown> | null;
}

export function ScrivenerWelcomeDialog({ open, onOpenChange, stats }: ScrivenerWelcomeDialogProps) {
  const counts = stats ? Object.entries(stats) : [];
  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title="Welcome to Tallowind"
      description="Your Scrivener project has been imported. Here's where to find everything."
      className="max-h-[85vh] max-w-2xl overflow-y-auto"
    >
      {counts.length > 0 ? (
        <div className="flex flex-wrap gap-2">
          {counts.map(([key, count]) => (
            <span key={key} className="rounded-full bg-secondary px-2.5 py-0.5 text-xs font-medium text-secondary-foreground">
              {statBadgeText(key, count)}
            </span>
          ))}
        </div>
      ) : null}
      <ul className="flex flex-col gap-3">
        {MAPPINGS.map(({ icon: Icon, from, to, detail }) => (
          <li key={from} className="flex items-start gap-3">
            <Icon className="mt-0.5 h-4 w-4 shrink-0 text-primary" aria-hidden="true" />
            <div className="text-sm">
              <p>
                <span className="text-muted-foreground">{from}</span> <span aria-hidden="true">→</span>{" "}
                <span className="font-medium">{to}</span>
              </p>
              <p className="text-xs text-muted-foreground">{detail}</p>
            </div>
          </li>
        ))}
      </ul>
      <div className="rounded-md border border-primary/30 bg-primary/10 p-3 text-sm">
        <p className="mb-2 flex items-center gap-2 font-medium">
          <CheckCircle2 className="h-4 w-4 text-primary" aria-hidden="true" />
          Tallowind extras you didn't have in Scrivener
        </p>
        <ul className="list-disc space-y-1 pl-6">
          {EXTRAS.map(([name, text]) => (
            <li key={name}>
              <strong>{name}</strong>
              {text}
            </li>
          ))}
        </ul>
      </div>
      <div className="flex justify-end">
        <Button onClick={() => onOpenChange(false)}>
          <PenTool className="h-4 w-4" aria-hidden="true" />
          Start Writing
        </Button>
      </div>
    </Dialog>
  );
}
