// The scan's progress and findings below the rule panels: progress while scanning, the outcome after
// it, and one card per finding with its Fix and Dismiss buttons.
import { Ban, CircleAlert, CircleX, Info, Loader2, ShieldCheck, Wrench } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../../../components/ui/button";
import { Tooltip, TooltipProvider } from "../../../components/ui/tooltip";
import { joinClassNames } from "../../../lib/join-class-names";
import type { Finding } from "./contradictions";
import { scanOutcome, scanStatus } from "./scan-status";
import type { ScanPhase } from "./use-consistency-scan";

export interface FindingsPanelProps {
  phase: ScanPhase;
  findings: readonly Finding[];
  /** The finding whose fix is being written, if any. */
  fixingId: string | null;
  onFix: (finding: Finding) => void;
  onDismiss: (finding: Finding) => void;
  onClear: () => void;
}

function Box({ tone, icon, title, children }: { tone: "muted" | "success" | "warning" | "error"; icon: ReactNode; title?: string; children: ReactNode }) {
  const tones = {
    muted: "border-border bg-muted/40",
    success: "border-success/40 bg-success/10",
    warning: "border-warning/50 bg-warning/10",
    error: "border-destructive/50 bg-destructive/10",
  };
  return (
    <div role="status" className={joinClassNames("flex items-start gap-3 rounded-lg border p-4 text-sm", tones[tone])} data-testid="scan-panel">
      <span className="mt-0.5 shrink-0">{icon}</span>
      <div className="flex min-w-0 flex-col gap-1 [overflow-wrap:anywhere]">
        {title ? <p className="font-semibold">{title}</p> : null}
        {children}
      </div>
    </div>
  );
}

function FindingCard({ finding, fixingId, onFix, onDismiss }: { finding: Finding } & Pick<FindingsPanelProps, "fixingId" | "onFix" | "onDismiss">) {
  const hard = finding.severity === "hard";
  const fixing = fixingId === finding.id;
  return (
    <li
      className={joinClassNames("flex flex-col gap-2 rounded-lg border-2 bg-card p-4 sm:flex-row sm:items-start", hard ? "border-destructive/70" : "border-warning/70")}
      data-testid="finding-card"
    >
      <div className="flex min-w-0 flex-1 flex-col gap-1.5">
        {/* The row takes the message's direction, so a right-to-left message starts at the right. */}
        <div dir="auto" className="flex flex-wrap items-center gap-2">
          <p className="min-w-0 font-medium [overflow-wrap:anywhere]">
            {finding.message}
          </p>
          <span
            className={joinClassNames(
              "rounded-full px-2 py-0.5 text-2xs font-semibold",
              hard ? "bg-destructive text-destructive-foreground" : "bg-warning text-warning-foreground",
            )}
          >
            {finding.severity}
          </span>
          {finding.chapterTitle !== undefined ? (
            <span dir="auto" className="max-w-56 truncate rounded-full border px-2 py-0.5 text-2xs text-muted-foreground">
              {finding.chapterTitle || "Untitled"}
            </span>
          ) : null}
        </div>
        <p dir="auto" className="text-sm text-muted-foreground [overflow-wrap:anywhere]">
          {finding.detail}
        </p>
      </div>
      <div className="flex shrink-0 gap-2">
        {finding.type === "attribute_mismatch" && finding.chapterId ? (
          <Button variant="outline" size="sm" disabled={fixingId !== null} onClick={() => onFix(finding)}>
            {fixing ? <Loader2 className="h-3.5 w-3.5 animate-spin" aria-hidden="true" /> : <Wrench className="h-3.5 w-3.5" aria-hidden="true" />}
            {fixing ? "Fixing..." : "Fix"}
          </Button>
        ) : null}
        <Tooltip content="Dismiss this contradiction (persists across scans)" side="top">
          <Button variant="ghost" size="sm" onClick={() => onDismiss(finding)}>
            <Ban className="h-3.5 w-3.5" aria-hidden="true" />
            Dismiss
          </Button>
        </Tooltip>
      </div>
    </li>
  );
}

export function FindingsPanel({ phase, findings, fixingId, onFix, onDismiss, onClear }: FindingsPanelProps) {
  switch (phase.kind) {
    case "idle":
      return null;
    case "scanning":
      return (
        <Box tone="muted" icon={<Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />}>
          <p>{phase.status}</p>
          <p className="text-xs text-muted-foreground">Local extraction can take a moment on slow models...</p>
        </Box>
      );
    case "notice":
      return (
        <Box tone="muted" icon={<Info className="h-4 w-4" aria-hidden="true" />}>
          <p>{phase.status}</p>
        </Box>
      );
    case "failed":
      return (
        <Box tone="error" icon={<CircleX className="h-4 w-4 text-destructive" aria-hidden="true" />} title="Scan failed">
          <p>{phase.status}</p>
        </Box>
      );
    case "done":
      break;
  }
  const tally = { ...phase.tally, visible: findings.length };
  const status = scanStatus(tally);
  const outcome = scanOutcome(tally);
  if (outcome === "error") {
    return (
      <Box tone="error" icon={<CircleX className="h-4 w-4 text-destructive" aria-hidden="true" />} title="Scan failed">
        <p>{status}</p>
      </Box>
    );
  }
  if (outcome === "clear") {
    return (
      <Box tone="success" icon={<ShieldCheck className="h-4 w-4 text-success-strong" aria-hidden="true" />} title="All clear!">
        <p>{`${status} Scanned at ${phase.scannedAt}.`}</p>
      </Box>
    );
  }
  if (outcome === "incomplete") {
    return (
      <Box tone="warning" icon={<CircleAlert className="h-4 w-4 text-warning-strong" aria-hidden="true" />} title="Scan incomplete">
        <p>{`${status} Scanned at ${phase.scannedAt}.`}</p>
      </Box>
    );
  }
  const count = findings.length;
  return (
    <section className="flex flex-col gap-3" aria-label="Contradictions" data-testid="scan-panel">
      <div className="flex flex-wrap items-center gap-3">
        <h3 className="flex items-center gap-2 font-semibold">
          <CircleX className="h-4 w-4 text-destructive" aria-hidden="true" />
          {`${count} Contradiction${count === 1 ? "" : "s"} Found`}
          <span className="text-xs font-normal text-muted-foreground">{`at ${phase.scannedAt}`}</span>
        </h3>
        <Button variant="ghost" size="sm" className="ml-auto" onClick={onClear}>
          Clear panel
        </Button>
      </div>
      {tally.total !== count || tally.failedCalls > 0 || tally.unreadable > 0 ? (
        <p className="text-xs text-muted-foreground" data-testid="scan-status">
          {status}
        </p>
      ) : null}
      <TooltipProvider delayDuration={300}>
        <ul className="flex flex-col gap-2">
          {findings.map((finding) => (
            <FindingCard key={finding.id} finding={finding} fixingId={fixingId} onFix={onFix} onDismiss={onDismiss} />
          ))}
        </ul>
      </TooltipProvider>
    </section>
  );
}
