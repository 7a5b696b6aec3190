// The Exports tab: the book as Word, PDF, EPUB or plain text, the whole project as a JSON backup,
// and the files exported so far.
import { BookOpen, Database, Download, FileText, History, Info, Loader2, Users } from "lucide-react";
import { useId, useState, type ReactNode } from "react";
import { MilestoneDialog } from "../../../components/milestone-dialog";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import { Select } from "../../../components/ui/input";
import { formatRelativeTime } from "../../../lib/format-relative-time";
import type { MilestoneEvent } from "../../../lib/milestones";
import { countWords } from "../../../lib/word-count";
import { backupExportFile, documentExportFile, type ExportFile } from "../../../transfer/export/export-file";
import {
  actScenes,
  manuscriptPresets,
  outlineActs,
  PRESET_KEYS,
  type ExportFormat,
  type ExportKind,
  type PresetKey,
} from "../../../transfer/export/export-document";
import { runExport, type ExportJob } from "../../../transfer/export/run-export";
import type { WorkspaceTabProps } from "../tab-props";
import { useExportsData } from "./use-exports-data";

const FORMAT_LABELS: Record<ExportFormat, string> = {
  docx: "Word (.docx)",
  pdf: "PDF (.pdf)",
  epub: "EPUB (.epub)",
  txt: "Text (.txt)",
};

interface ExportCardProps {
  title: string;
  description: string;
  icon: ReactNode;
  formats: ExportFormat[];
  format: ExportFormat;
  onFormat: (format: ExportFormat) => void;
  formatLabel: string;
  content: string;
  button: string;
  hint: string;
  enabled: boolean;
  busy: boolean;
  anyBusy: boolean;
  onExport: () => void;
  children?: ReactNode;
}

function ExportCard(props: ExportCardProps) {
  const selectId = useId();
  return (
    <Card
      title={
        <>
          {props.icon}
          {props.title}
        </>
      }
      description={props.description}
      className="flex flex-col"
    >
      <div className="flex flex-col gap-3">
        <div className="flex items-center gap-2">
          <label htmlFor={selectId} className="w-16 shrink-0 text-sm text-muted-foreground">
            Format:
          </label>
          <Select id={selectId} aria-label={props.formatLabel} value={props.format} onChange={(e) => props.onFormat(e.target.value as ExportFormat)}>
            {props.formats.map((f) => (
              <option key={f} value={f}>
                {FORMAT_LABELS[f]}
              </option>
            ))}
          </Select>
        </div>
        {props.children}
        <p className="text-sm">
          <span className="text-muted-foreground">Content: </span>
          {props.content}
        </p>
        <Button onClick={props.onExport} disabled={!props.enabled || props.anyBusy}>
          {props.busy ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Download className="h-4 w-4" aria-hidden="true" />}
          {props.busy ? "Exporting..." : props.button}
        </Button>
        {!props.enabled ? <p className="text-xs text-muted-foreground">{props.hint}</p> : null}
      </div>
    </Card>
  );
}

function Stat({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex flex-col items-center rounded-lg border bg-background p-3 text-center">
      <span className="text-2xl font-bold">{value}</span>
      <span className="text-xs text-muted-foreground">{label}</span>
    </div>
  );
}

export function ExportsTab({ projectId }: WorkspaceTabProps) {
  const { records, history, setHistory, loading } = useExportsData(projectId);
  const [outlineFormat, setOutlineFormat] = useState<ExportFormat>("docx");
  const [manuscriptFormat, setManuscriptFormat] = useState<ExportFormat>("docx");
  const [charactersFormat, setCharactersFormat] = useState<ExportFormat>("docx");
  const [preset, setPreset] = useState<PresetKey>("standard");
  const [running, setRunning] = useState<ExportJob | null>(null);
  const [milestone, setMilestone] = useState<MilestoneEvent | null>(null);
  const presetId = useId();

  if (loading) return <p className="p-6 text-sm text-muted-foreground">Loading...</p>;

  const project = records?.project;
  const chapters = records?.chapters ?? [];
  const characters = records?.characters ?? [];
  const acts = outlineActs(project?.outline);
  const sceneCount = acts.reduce((sum, act) => sum + actScenes(act).length, 0);
  const totalWords = chapters.reduce((sum, c) => sum + countWords(c.content), 0);
  const hooks = { projectId, onHistory: setHistory, onMilestone: setMilestone };

  const start = async (job: ExportJob, build: () => Promise<ExportFile>) => {
    setRunning(job);
    try {
      await runExport(job, hooks, build);
    } finally {
      setRunning(null);
    }
  };

  const exportDocument = (kind: ExportKind, format: ExportFormat) => {
    if (!records) return;
    void start(kind, () => documentExportFile(records, kind, format, preset));
  };

  const exportBackup = () => {
    if (!records) return;
    void start("full", async () => backupExportFile(records));
  };

  const busy = running !== null;

  return (
    <div className="mx-auto flex max-w-6xl flex-col gap-6 p-6" data-testid="exports-tab">
      <header>
        <h1 className="text-2xl font-bold">Export Your Work</h1>
        <p className="text-sm text-muted-foreground">Download your story components in multiple formats</p>
      </header>

      <Card title="Project Statistics">
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
          <Stat label="Acts" value={String(acts.length)} />
          <Stat label="Chapters" value={String(chapters.length)} />
          <Stat label="Characters" value={String(characters.length)} />
          <Stat label="World Items" value={String(records?.worldbuilding.length ?? 0)} />
        </div>
        <div className="mt-3 flex flex-wrap items-center justify-between gap-2 text-sm">
          <span>
            <span className="font-semibold">{totalWords.toLocaleString()}</span> <span className="text-muted-foreground">Total Words Written</span>
          </span>
          {project ? <span className="text-muted-foreground">Last updated {formatRelativeTime(project.updatedAt)}</span> : null}
        </div>
      </Card>

      <div className="grid gap-4 md:grid-cols-3">
        <ExportCard
          title="Story Outline"
          description="Export your structured outline with all acts and scenes"
          icon={<BookOpen className="h-4 w-4" aria-hidden="true" />}
          formats={["docx", "pdf", "txt"]}
          format={outlineFormat}
          onFormat={setOutlineFormat}
          formatLabel="Outline export format"
          content={`${acts.length} acts, ${sceneCount} scenes`}
          button="Export Outline"
          hint="Generate an outline first to enable this export."
          enabled={acts.length > 0}
          busy={running === "outline"}
          anyBusy={busy}
          onExport={() => exportDocument("outline", outlineFormat)}
        />
        <ExportCard
          title="Manuscript"
          description="Export all drafted chapters as a complete manuscript"
          icon={<FileText className="h-4 w-4" aria-hidden="true" />}
          formats={["docx", "pdf", "epub", "txt"]}
          format={manuscriptFormat}
          onFormat={setManuscriptFormat}
          formatLabel="Manuscript export format"
          content={`${chapters.length} chapters, ${totalWords.toLocaleString()} words`}
          button="Export Manuscript"
          hint="Draft some chapters first to enable this export."
          enabled={chapters.length > 0}
          busy={running === "manuscript"}
          anyBusy={busy}
          onExport={() => exportDocument("manuscript", manuscriptFormat)}
        >
          {manuscriptFormat !== "epub" ? (
            <div className="flex flex-col gap-1">
              <div className="flex items-center gap-2">
                <label htmlFor={presetId} className="w-16 shrink-0 text-sm text-muted-foreground">
                  Style:
                </label>
                <Select id={presetId} aria-label="Manuscript formatting preset" value={preset} onChange={(e) => setPreset(e.target.value as PresetKey)}>
                  {PRESET_KEYS.map((key) => (
                    <option key={key} value={key}>
                      {manuscriptPresets[key].label}
                    </option>
                  ))}
                </Select>
              </div>
              <p className="text-xs text-muted-foreground">{manuscriptPresets[preset].description}</p>
            </div>
          ) : null}
        </ExportCard>
        <ExportCard
          title="Characters"
          description="Export detailed profiles for every character"
          icon={<Users className="h-4 w-4" aria-hidden="true" />}
          formats={["docx", "pdf", "txt"]}
          format={charactersFormat}
          onFormat={setCharactersFormat}
          formatLabel="Characters export format"
          content={`${characters.length} characters`}
          button="Export Characters"
          hint="Create characters first to enable this export."
          enabled={characters.length > 0}
          busy={running === "characters"}
          anyBusy={busy}
          onExport={() => exportDocument("characters", charactersFormat)}
        />
      </div>

      <Card
        title={
          <>
            <Database className="h-4 w-4" aria-hidden="true" />
            Full Project Backup
            <span className="rounded-full border px-2 py-0.5 text-xs font-medium">JSON</span>
          </>
        }
        description="Export your entire project as a JSON file for backup or data portability. Includes manuscript, outline, characters, worldbuilding, and consistency notes."
      >
        <div className="flex flex-wrap items-center justify-between gap-4">
          <dl className="grid grid-cols-2 gap-x-6 gap-y-1 text-sm sm:grid-cols-4">
            <div>
              <dt className="text-muted-foreground">Outline</dt>
              <dd>{acts.length} acts</dd>
            </div>
            <div>
              <dt className="text-muted-foreground">Chapters</dt>
              <dd>{chapters.length}</dd>
            </div>
            <div>
              <dt className="text-muted-foreground">Characters</dt>
              <dd>{characters.length}</dd>
            </div>
            <div>
              <dt className="text-muted-foreground">World</dt>
              <dd>{records?.worldbuilding.length ?? 0} items</dd>
            </div>
          </dl>
          <Button onClick={exportBackup} disabled={busy || !records}>
            {running === "full" ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Download className="h-4 w-4" aria-hidden="true" />}
            {running === "full" ? "Exporting..." : "Export Full Project (JSON)"}
          </Button>
        </div>
      </Card>

      {history.length > 0 ? (
        <Card
          title={
            <>
              <History className="h-4 w-4" aria-hidden="true" />
              Export History
            </>
          }
        >
          <ul className="flex flex-col divide-y" data-testid="export-history">
            {history.slice(0, 10).map((entry) => (
              <li key={entry.id} className="flex items-center gap-3 py-2 text-sm">
                <span className="w-14 shrink-0 rounded-full border px-2 py-0.5 text-center text-xs font-medium">{entry.format}</span>
                <span className="min-w-0 flex-1 truncate font-mono text-xs">{entry.filePath}</span>
                <span className="shrink-0 text-xs text-muted-foreground">{formatRelativeTime(entry.createdAt)}</span>
              </li>
            ))}
          </ul>
        </Card>
      ) : null}

      <Card
        title={
          <>
            <Info className="h-4 w-4" aria-hidden="true" />
            Export Information
          </>
        }
      >
        <div className="grid gap-6 text-sm md:grid-cols-2">
          <div>
            <h3 className="mb-2 font-semibold">File Formats</h3>
            <ul className="flex flex-col gap-1 text-muted-foreground">
              <li>
                <strong className="text-foreground">Word (.docx):</strong> Professional formatting, compatible with Microsoft Word and Google Docs
              </li>
              <li>
                <strong className="text-foreground">PDF (.pdf):</strong> Print-ready format with consistent formatting across all devices
              </li>
              <li>
                <strong className="text-foreground">Text (.txt):</strong> Plain text format for maximum compatibility
              </li>
            </ul>
          </div>
          <div>
            <h3 className="mb-2 font-semibold">Manuscript Presets</h3>
            <ul className="flex flex-col gap-1 text-muted-foreground">
              <li>
                <strong className="text-foreground">Standard:</strong> General-purpose — 12pt Times New Roman, 1.15 spacing
              </li>
              <li>
                <strong className="text-foreground">Beta Reader:</strong> Compact for easy reading — 11pt Arial, single spacing
              </li>
              <li>
                <strong className="text-foreground">Editor:</strong> Review-ready — 12pt Courier New, 1.5 spacing, wide left margin
              </li>
              <li>
                <strong className="text-foreground">Submission:</strong> Industry standard — 12pt Courier New, double spacing
              </li>
            </ul>
          </div>
        </div>
      </Card>

      {milestone ? (
        <MilestoneDialog
          open
          onOpenChange={(open) => {
            if (!open) setMilestone(null);
          }}
          title={milestone.title}
          description={milestone.description}
          stat={milestone.stat}
        />
      ) : null}
    </div>
  );
}
