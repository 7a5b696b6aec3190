// The import dialog: a manuscript file, a backup or a Scrivener project folder becomes a new
// project. Choose a source, read it (and let the model analyse a manuscript), review what will be
// created, import, then open the new project. Its code is fetched the first time it opens.
import { AlertCircle, CheckCircle2, Loader2 } from "lucide-react";
import { useNavigate } from "react-router";
import { BUSY_STAGES, type ImportFlowState } from "../../../transfer/import/import-flow";
import { doneEntries, openProjectPath, SOURCE_HEADINGS } from "../../../transfer/import/import-review";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { ReviewScreen } from "./review-screen";
import { UploadScreen } from "./upload-screen";
import { useImportFlow } from "../../../transfer/import/use-import-flow";

export interface ImportDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

const BUSY_HEADINGS: Partial<Record<ImportFlowState["stage"], string>> = {
  parsing: "Reading file...",
  analyzing: "AI is analyzing your manuscript...",
  importing: "Importing into project...",
};

function BusyScreen({ stage, status }: Pick<ImportFlowState, "stage" | "status">) {
  return (
    <div className="flex flex-col items-center gap-3 py-10 text-center" role="status" aria-live="polite">
      <Loader2 className="h-8 w-8 animate-spin text-primary" aria-hidden="true" />
      <p className="font-medium">{BUSY_HEADINGS[stage]}</p>
      {status !== "" ? <p className="text-sm text-muted-foreground">{status}</p> : null}
      {stage === "analyzing" ? (
        <p className="max-w-sm text-xs text-muted-foreground">
          This may take a minute depending on manuscript length and your model.
        </p>
      ) : null}
    </div>
  );
}

export function ImportDialog({ open, onOpenChange }: ImportDialogProps) {
  const navigate = useNavigate();
  const { state, readFile, readScrivenerFolder, runImport, toggleBasic, reset } = useImportFlow();

  const close = () => {
    reset();
    onOpenChange(false);
  };
  const changeOpen = (next: boolean) => {
    if (next) {
      onOpenChange(true);
      return;
    }
    // An import that runs finishes or is undone first: closing now would leave half a project.
    if (state.stage === "importing") return;
    close();
  };
  const openProject = () => {
    if (state.projectId === null) return;
    const path = openProjectPath(state.kind, state.projectId, state.counts);
    close();
    navigate(path);
  };

  const heading = SOURCE_HEADINGS[state.kind];
  return (
    <Dialog
      open={open}
      onOpenChange={changeOpen}
      title={heading.title}
      description={heading.description}
      className="max-h-[90vh] max-w-2xl overflow-y-auto"
    >
      <div data-testid="import-dialog" data-stage={state.stage} className="min-w-0">
        {state.stage === "upload" ? (
          <UploadScreen
            basic={state.basic}
            onToggleBasic={toggleBasic}
            onFile={(file) => void readFile(file)}
            onScrivener={() => void readScrivenerFolder()}
          />
        ) : BUSY_STAGES.has(state.stage) ? (
          <BusyScreen stage={state.stage} status={state.status} />
        ) : state.stage === "review" && state.source ? (
          <ReviewScreen source={state.source} onStartOver={reset} onImport={() => void runImport()} />
        ) : state.stage === "done" ? (
          <div className="flex flex-col items-center gap-3 py-4 text-center">
            <CheckCircle2 className="h-10 w-10 text-success" aria-hidden="true" />
            <p className="text-lg font-semibold">Import Complete!</p>
            <p className="text-sm text-muted-foreground">
              {state.kind === "backup"
                ? "Your project has been imported successfully."
                : "Your manuscript has been imported successfully."}
            </p>
            <ul className="flex flex-wrap justify-center gap-2" data-testid="import-counts">
              {doneEntries(state.counts).map((entry) => (
                <li key={entry} className="rounded-full bg-secondary px-2.5 py-0.5 text-xs font-medium text-secondary-foreground">
                  {entry}
                </li>
              ))}
            </ul>
            <div className="flex gap-2 pt-2">
              <Button variant="outline" onClick={close}>
                Close
              </Button>
              {state.projectId !== null ? <Button onClick={openProject}>Open Project</Button> : null}
            </div>
          </div>
        ) : (
          <div className="flex flex-col items-center gap-3 py-4 text-center">
            <AlertCircle className="h-10 w-10 text-destructive" aria-hidden="true" />
            <p className="text-lg font-semibold">Import Failed</p>
            <p className="max-w-full text-sm whitespace-pre-wrap text-muted-foreground [overflow-wrap:anywhere]" role="alert">
              {state.error}
            </p>
            <div className="flex gap-2 pt-2">
              <Button variant="outline" onClick={close}>
                Close
              </Button>
              <Button onClick={reset}>Try Again</Button>
            </div>
          </div>
        )}
      </div>
    </Dialog>
  );
}
