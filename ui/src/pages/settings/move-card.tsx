// The settings card "Move to Another Computer": writes everything into one move file (with the
// save dialog and a summary of what went in) and offers the import of one made elsewhere.
import { ArrowLeftRight, CheckCircle2, Download, LoaderCircle } from "lucide-react";
import { useState } from "react";
import { callOrReport, reportFailure } from "../../components/call-or-report";
import { Button } from "../../components/ui/button";
import { Dialog } from "../../components/ui/dialog";
import { saveFileDialog } from "../../core/frame/dialog";
import type { MoveManifest } from "../../core/records/move-files";
import {
  countLabel,
  defaultMoveFileName,
  ensureMoveExtension,
  errorText,
  formatMoveSize,
  moveFileFilter,
  moveSummary,
} from "./move-format";
import { MoveImportButton } from "./move-import-button";
import { SettingsCard } from "./settings-layout";

interface Exported {
  manifest: MoveManifest;
  path: string;
}

export function MoveCard() {
  const [saving, setSaving] = useState(false);
  const [exported, setExported] = useState<Exported | null>(null);

  const exportEverything = async () => {
    let chosen: string | null;
    try {
      chosen = await saveFileDialog({
        title: "Export everything",
        defaultPath: defaultMoveFileName(),
        filters: [moveFileFilter],
      });
    } catch (error) {
      reportFailure(error, { failure: "Failed to choose where to export", notice: errorText, logged: false });
      return;
    }
    if (chosen === null) return;
    const path = ensureMoveExtension(chosen);
    setSaving(true);
    const outcome = await callOrReport("export_move_file", { destPath: path }, {
      failure: "Failed to export everything",
      notice: errorText,
      logged: false,
    });
    if (outcome.ok) setExported({ manifest: outcome.answer, path });
    setSaving(false);
  };

  return (
    <SettingsCard
      title="Move to Another Computer"
      icon={ArrowLeftRight}
      description="Save everything to one file: every project, version history, preferences, and custom fonts. Open that file on your new computer to bring it all across."
    >
      <div className="flex flex-wrap gap-2">
        <Button className="gap-2" disabled={saving} onClick={() => void exportEverything()}>
          {saving ? (
            <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden="true" />
          ) : (
            <Download className="h-4 w-4" aria-hidden="true" />
          )}
          {saving ? "Saving..." : "Export everything"}
        </Button>
        <MoveImportButton />
      </div>
      {/* Opens when a long export ends, perhaps while the writer types in another setting. */}
      <Dialog
        open={exported !== null}
        onOpenChange={(open) => {
          if (!open) setExported(null);
        }}
        className="max-w-md"
        opensByItself
        title={
          <>
            <CheckCircle2 className="h-5 w-5 shrink-0 text-success" aria-hidden="true" />
            Ready to move
          </>
        }
        description={<span className="break-all">{exported?.path}</span>}
      >
        {exported ? <ExportedSummary manifest={exported.manifest} /> : null}
        <div className="flex justify-end">
          <Button onClick={() => setExported(null)}>Done</Button>
        </div>
      </Dialog>
    </SettingsCard>
  );
}

function ExportedSummary({ manifest }: { manifest: MoveManifest }) {
  const fonts = manifest.fonts > 0 ? `, ${countLabel(manifest.fonts, "custom font")}` : "";
  return (
    <div className="flex flex-col gap-3 text-sm">
      <div className="rounded-lg border bg-muted/40 px-4 py-3">
        <p className="font-medium">{moveSummary(manifest)}</p>
        <p className="mt-1 text-xs text-muted-foreground">{`${formatMoveSize(manifest.databaseBytes)}${fonts}`}</p>
      </div>
      <p>
        Copy this file to your new computer, install Tallowind there, and choose
        <strong> Import from another computer</strong> on this same card in Settings.
      </p>
      <p className="text-muted-foreground">
        Keep writing on one computer only from now on. The two copies don&apos;t sync, so changes made here after this
        point won&apos;t be in the file.
      </p>
    </div>
  );
}
