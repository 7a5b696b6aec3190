// "Import from another computer": picks a move file, shows what it holds and what it replaces,
// and on confirmation stages it and restarts, so that the next start puts it in place.
import { ArrowLeftRight, Info, LoaderCircle, TriangleAlert, Upload } from "lucide-react";
import { useState } from "react";
import { reportFailure } from "../../components/call-or-report";
import { Button, type ButtonVariant } from "../../components/ui/button";
import { Dialog } from "../../components/ui/dialog";
import { callCommand } from "../../core/commands";
import { openFileDialog } from "../../core/frame/dialog";
import { restartApp } from "../../core/frame/restart";
import type { MoveInspection } from "../../core/records/move-files";
import { countLabel, errorText, moveFileFilter, moveSummary, platformLabel } from "./move-format";

/** Said when the file is staged but the restart failed: the import cannot be taken back now. */
export const APPLIED_AT_NEXT_START = "The import will be applied the next time Tallowind starts.";

interface MoveImportButtonProps {
  variant?: ButtonVariant;
  className?: string;
  label?: string;
}

export function MoveImportButton({
  variant = "outline",
  className = "gap-2",
  label = "Import from another computer",
}: MoveImportButtonProps) {
  const [opening, setOpening] = useState(false);
  const [inspection, setInspection] = useState<MoveInspection | null>(null);
  const [path, setPath] = useState("");
  const [staging, setStaging] = useState(false);
  // The file is staged; only the restart is still to come.
  const [staged, setStaged] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const choose = async () => {
    setOpening(true);
    try {
      const chosen = await openFileDialog({ title: "Import from another computer", filters: [moveFileFilter] });
      if (typeof chosen !== "string") return;
      const inspected = await callCommand("inspect_move_file", { path: chosen });
      setPath(chosen);
      setError(null);
      setStaged(false);
      setInspection(inspected);
    } catch (failure) {
      reportFailure(failure, { failure: "Failed to open the move file", notice: errorText, logged: false });
    } finally {
      setOpening(false);
    }
  };

  const confirm = async () => {
    setStaging(true);
    setError(null);
    try {
      if (!staged) {
        await callCommand("stage_move_import", { path });
        setStaged(true);
      }
    } catch (failure) {
      setError(errorText(failure));
      setStaging(false);
      return;
    }
    try {
      await restartApp();
    } catch {
      // Nothing can take the staged file back now: say plainly when it takes effect.
      setError(APPLIED_AT_NEXT_START);
      setStaging(false);
    }
  };

  const close = () => {
    if (!staging) setInspection(null);
  };

  return (
    <>
      <Button variant={variant} className={className} disabled={opening} onClick={() => void choose()}>
        {opening ? (
          <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden="true" />
        ) : (
          <Upload className="h-4 w-4" aria-hidden="true" />
        )}
        {label}
      </Button>
      {/* Opens once the chosen file has been read, perhaps while the writer types in another setting. */}
      <Dialog
        open={inspection !== null}
        onOpenChange={(open) => {
          if (!open) close();
        }}
        className="max-w-md"
        opensByItself
        title="Bring your projects across?"
        description={inspection ? madeOn(inspection) : undefined}
      >
        {inspection ? <InspectionDetails inspection={inspection} /> : null}
        {error ? (
          <p
            role="alert"
            className={
              staged
                ? "rounded-lg border bg-muted/40 px-3 py-2 text-sm"
                : "rounded-lg border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive"
            }
          >
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="outline" disabled={staging} onClick={close}>
            {staged ? "Close" : "Cancel"}
          </Button>
          <Button className="gap-2" disabled={staging} onClick={() => void confirm()}>
            {staging ? (
              <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden="true" />
            ) : (
              <ArrowLeftRight className="h-4 w-4" aria-hidden="true" />
            )}
            {confirmLabel(staging, staged, inspection?.localProjects ?? 0)}
          </Button>
        </div>
      </Dialog>
    </>
  );
}

function confirmLabel(staging: boolean, staged: boolean, localProjects: number): string {
  if (staging) return "Preparing...";
  if (staged) return "Restart now";
  return localProjects > 0 ? "Replace and restart" : "Import and restart";
}

function madeOn({ manifest }: MoveInspection): string {
  const when = new Date(manifest.createdAt).toLocaleString();
  return `Made on ${when} on a ${platformLabel(manifest.platform)} computer, Tallowind ${manifest.appVersion}.`;
}

function InspectionDetails({ inspection }: { inspection: MoveInspection }) {
  const { manifest, localProjects } = inspection;
  const fonts = manifest.fonts > 0 ? `, and ${countLabel(manifest.fonts, "custom font")}` : "";
  return (
    <div className="flex flex-col gap-3 text-sm">
      <div className="rounded-lg border bg-muted/40 px-4 py-3">
        <p className="font-medium">{moveSummary(manifest)}</p>
        <p className="mt-1 text-xs text-muted-foreground">{`Plus version history, preferences${fonts}.`}</p>
      </div>
      {localProjects > 0 ? (
        <div className="flex gap-2 rounded-lg border border-warning/50 bg-warning/10 px-3 py-2 text-warning-strong">
          <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
          <p>
            {`This replaces the ${countLabel(localProjects, "project")} on this computer. A safety copy of them is kept in Tallowind's data folder, so nothing is lost.`}
          </p>
        </div>
      ) : null}
      <div className="flex gap-2 text-muted-foreground">
        <Info className="mt-0.5 h-4 w-4 shrink-0" aria-hidden="true" />
        <div>
          <p>Tallowind will restart to finish.</p>
          <p>AI models are not included. Install Ollama or LM Studio and your models on this computer as well.</p>
        </div>
      </div>
    </div>
  );
}
