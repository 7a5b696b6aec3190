// The icon of a binder node's type: containers in the warning colour.
import { BookOpen, FileText, Film, Folder } from "lucide-react";

export function NodeIcon({ nodeType, className = "h-4 w-4" }: { nodeType: string; className?: string }) {
  const container = nodeType === "FOLDER" || nodeType === "PART";
  const Icon = nodeType === "FOLDER" ? Folder : nodeType === "PART" ? BookOpen : nodeType === "SCENE" ? Film : FileText;
  return <Icon aria-hidden="true" className={`${className} shrink-0 ${container ? "text-warning-strong" : "text-muted-foreground"}`} />;
}
