// The import dialog's first screen: the drop zone (also a button that opens the file picker), the
// basic-import box, the Scrivener folder button and what each source brings.
import { BookOpen, FileText, FolderOpen, Upload, type LucideIcon } from "lucide-react";
import { useRef, useState, type DragEvent, type KeyboardEvent } from "react";
import { focusRingClass } from "../../../lib/a11y";
import { joinClassNames } from "../../../lib/join-class-names";
import { Button } from "../../../components/ui/button";

export const DROP_ZONE_LABEL = "Choose a file to import: .docx, .md, .txt, or .json";
const ACCEPTED = ".docx,.md,.txt,.json";

const SOURCES: Array<{ icon: LucideIcon; title: string; text: string }> = [
  {
    icon: FileText,
    title: "Manuscript",
    text: ".docx, .md, or .txt — AI extracts characters, worldbuilding, and more (or tick Basic import for chapters only)",
  },
  { icon: BookOpen, title: "Tallowind", text: ".json — restore a full export from the webapp or desktop app" },
  { icon: FolderOpen, title: "Scrivener", text: ".scriv folder — imports chapters and folder structure" },
];

export interface UploadScreenProps {
  basic: boolean;
  onToggleBasic: () => void;
  onFile: (file: File) => void;
  onScrivener: () => void;
}

export function UploadScreen({ basic, onToggleBasic, onFile, onScrivener }: UploadScreenProps) {
  const input = useRef<HTMLInputElement>(null);
  const [dragging, setDragging] = useState(false);

  const pick = () => input.current?.click();
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    pick();
  };
  const onDrop = (event: DragEvent<HTMLDivElement>) => {
    event.preventDefault();
    setDragging(false);
    const file = event.dataTransfer.files[0];
    if (file) onFile(file);
  };

  return (
    <div className="flex flex-col gap-4">
      <div
        role="button"
        tabIndex={0}
        aria-label={DROP_ZONE_LABEL}
        data-testid="import-drop-zone"
        onClick={pick}
        onKeyDown={onKeyDown}
        onDragOver={(event) => {
          event.preventDefault();
          setDragging(true);
        }}
        onDragLeave={() => setDragging(false)}
        onDrop={onDrop}
        className={joinClassNames(
          "flex cursor-pointer flex-col items-center gap-2 rounded-xl border-2 border-dashed px-6 py-8 text-center transition-colors",
          dragging ? "border-primary bg-primary/10" : "border-input bg-background hover:border-primary/60 hover:bg-accent/40",
          focusRingClass,
        )}
      >
        <span className="flex h-11 w-11 items-center justify-center rounded-full bg-primary/12 text-primary">
          <Upload className="h-5 w-5" aria-hidden="true" />
        </span>
        <span className="text-sm font-medium">Drop your file here or click to browse</span>
        <span className="text-xs text-muted-foreground">Supports .docx, .md, .txt (AI-analyzed) and .json (Tallowind export)</span>
      </div>
      <input
        ref={input}
        type="file"
        accept={ACCEPTED}
        className="hidden"
        data-testid="import-file-input"
        onChange={(event) => {
          const file = event.target.files?.[0];
          // Cleared at once, so choosing the same file again is a new choice.
          event.target.value = "";
          if (file) onFile(file);
        }}
      />

      <label className="flex items-start gap-2.5 rounded-lg border bg-background p-3 text-sm">
        <input type="checkbox" className="mt-0.5 h-4 w-4 shrink-0 accent-primary" checked={basic} onChange={onToggleBasic} />
        <span className="flex flex-col gap-1">
          <span className="font-medium">Basic import — chapters only (no AI)</span>
          <span className="text-xs leading-relaxed text-muted-foreground">
            Skip AI analysis and import the manuscript as chapters only. Fastest option if you already know your
            characters and worldbuilding, or if no AI provider is running. Applies to .docx/.md/.txt only.
          </span>
        </span>
      </label>

      <div className="flex items-center gap-3 text-xs text-muted-foreground" aria-hidden="true">
        <span className="h-px flex-1 bg-border" />
        or
        <span className="h-px flex-1 bg-border" />
      </div>

      <Button variant="outline" onClick={onScrivener}>
        <FolderOpen className="h-4 w-4" aria-hidden="true" />
        Import Scrivener Project (.scriv)
      </Button>

      <div className="grid gap-2 sm:grid-cols-3">
        {SOURCES.map(({ icon: Icon, title, text }) => (
          <div key={title} className="flex flex-col gap-1 rounded-lg border bg-muted/40 p-3">
            <span className="flex items-center gap-1.5 text-xs font-semibold">
              <Icon className="h-3.5 w-3.5 text-primary" aria-hidden="true" />
              {title}
            </span>
            <span className="text-xs leading-relaxed text-muted-foreground">{text}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
