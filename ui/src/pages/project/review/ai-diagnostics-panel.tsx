// What went wrong in the last AI run, chapter by chapter: hard failures (no findings landed) apart
// from salvages (findings read from a cut-off answer), with the raw answers to copy for a report.
import { ClipboardCopy, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { notify } from "../../../components/notifications";
import { Button } from "../../../components/ui/button";
import { aiDiagnostics, diagnosticsText, plural, type DiagnosticEntry } from "./review-format";
import type { ReviewReport } from "./review-types";

function Entry({ entry }: { entry: DiagnosticEntry }) {
  return (
    <li className="rounded-md border bg-background p-3 text-sm" data-testid="diagnostic-entry">
      <p className="font-medium">
        <span className="mr-2 rounded bg-muted px-1.5 py-0.5 text-xs">{entry.analyzer}</span>
        {entry.chapterTitle}
      </p>
      <p className="mt-1 text-muted-foreground [overflow-wrap:anywhere]">{entry.message}</p>
      {entry.rawSample ? (
        <details className="mt-2">
          <summary className="cursor-pointer text-xs text-muted-foreground">Raw response sample (first 500 chars)</summary>
          <pre className="mt-1 max-h-40 overflow-auto rounded bg-muted p-2 text-xs whitespace-pre-wrap [overflow-wrap:anywhere]">{entry.rawSample}</pre>
        </details>
      ) : null}
    </li>
  );
}

function Group({ heading, entries }: { heading: string; entries: DiagnosticEntry[] }) {
  if (entries.length === 0) return null;
  return (
    <section>
      <h4 className="mb-2 text-xs font-semibold tracking-wide text-muted-foreground uppercase">{heading}</h4>
      <ul className="space-y-2">
        {entries.map((entry, i) => (
          <Entry key={i} entry={entry} />
        ))}
      </ul>
    </section>
  );
}

export function AiDiagnosticsPanel({ report }: { report: ReviewReport }) {
  const entries = aiDiagnostics(report);
  const hard = entries.filter((entry) => entry.hard);
  const salvaged = entries.filter((entry) => !entry.hard);
  const [open, setOpen] = useState(hard.length > 0);
  if (entries.length === 0) return null;

  const copyAll = async () => {
    try {
      await navigator.clipboard.writeText(diagnosticsText(entries));
      notify.success(`Copied ${entries.length} ${plural(entries.length, "entry", "entries")} to clipboard`);
    } catch (error) {
      reportFailure(error, { failure: "Couldn't copy to clipboard", logged: false });
    }
  };

  return (
    <section className="rounded-lg border border-warning/50 bg-warning/10 p-4" data-testid="ai-diagnostics">
      <div className="flex flex-wrap items-center gap-2">
        <TriangleAlert className="h-4 w-4 text-warning-strong" aria-hidden="true" />
        <h3 className="font-semibold">AI run diagnostics</h3>
        {hard.length > 0 ? <span className="rounded-full bg-destructive/15 px-2 text-xs text-destructive">{hard.length} failed</span> : null}
        {salvaged.length > 0 ? <span className="rounded-full bg-success/15 px-2 text-xs text-success-strong">{salvaged.length} salvaged</span> : null}
        <div className="ml-auto flex gap-2">
          <Button variant="outline" size="sm" onClick={() => void copyAll()}>
            <ClipboardCopy className="h-3.5 w-3.5" aria-hidden="true" />
            Copy all
          </Button>
          <Button variant="ghost" size="sm" onClick={() => setOpen(!open)} aria-expanded={open}>
            {open ? "Collapse" : "Expand"}
          </Button>
        </div>
      </div>
      <div className="mt-2 space-y-1 text-sm">
        {hard.length > 0 ? (
          <p>
            {hard.length} {plural(hard.length, "chapter")} returned no findings (cloud model declined or returned no usable output).
          </p>
        ) : null}
        {salvaged.length > 0 ? (
          <p>
            {salvaged.length} {plural(salvaged.length, "chapter")} succeeded with findings recovered from truncated JSON — these are in your report.
          </p>
        ) : null}
      </div>
      {open ? (
        <div className="mt-3 space-y-4">
          <Group heading="Hard failures · no findings landed" entries={hard} />
          <Group heading="Salvaged · findings recovered from truncated JSON (success)" entries={salvaged} />
        </div>
      ) : null}
    </section>
  );
}
