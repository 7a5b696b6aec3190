// The import dialog's stages as one state and the steps between them:
// upload → parsing → (analyzing →) review → importing → done, and any failure → error.
// "Start Over", "Try Again" and closing the dialog clear everything.

import type { ImportCounts } from "./import-runs";
import type { ImportSource, SourceKind } from "./import-review";

export type ImportStage = "upload" | "parsing" | "analyzing" | "review" | "importing" | "done" | "error";

export interface ImportFlowState {
  stage: ImportStage;
  /** The line under the busy indicator. */
  status: string;
  /** Which kind of source the dialog is reading or holds (its heading follows it). */
  kind: SourceKind;
  source: ImportSource | null;
  error: string;
  projectId: string | null;
  counts: ImportCounts;
  /** "Basic import — chapters only (no AI)". */
  basic: boolean;
}

export const INITIAL_IMPORT_STATE: ImportFlowState = {
  stage: "upload",
  status: "",
  kind: "manuscript",
  source: null,
  error: "",
  projectId: null,
  counts: {},
  basic: false,
};

export type ImportAction =
  | { type: "reset" }
  | { type: "toggleBasic" }
  | { type: "read"; kind: SourceKind; status: string }
  | { type: "status"; status: string }
  | { type: "analyze" }
  | { type: "review"; source: ImportSource }
  | { type: "import" }
  | { type: "done"; projectId: string; counts: ImportCounts }
  | { type: "fail"; error: string };

/** Stages in which a step runs: no buttons are offered and nothing new may start. */
export const BUSY_STAGES: ReadonlySet<ImportStage> = new Set(["parsing", "analyzing", "importing"]);

export function importFlowReducer(state: ImportFlowState, action: ImportAction): ImportFlowState {
  switch (action.type) {
    case "reset":
      return INITIAL_IMPORT_STATE;
    case "toggleBasic":
      return state.stage === "upload" ? { ...state, basic: !state.basic } : state;
    case "read":
      // A source is chosen only on the upload screen, one at a time.
      return state.stage === "upload" ? { ...state, stage: "parsing", kind: action.kind, status: action.status } : state;
    case "status":
      return BUSY_STAGES.has(state.stage) ? { ...state, status: action.status } : state;
    case "analyze":
      return state.stage === "parsing" ? { ...state, stage: "analyzing" } : state;
    case "review":
      return state.stage === "parsing" || state.stage === "analyzing"
        ? { ...state, stage: "review", source: action.source, kind: action.source.kind }
        : state;
    case "import":
      return state.stage === "review" && state.source ? { ...state, stage: "importing", status: "" } : state;
    case "done":
      return state.stage === "importing"
        ? { ...state, stage: "done", projectId: action.projectId, counts: action.counts }
        : state;
    case "fail":
      return BUSY_STAGES.has(state.stage) ? { ...state, stage: "error", error: action.error } : state;
  }
}

/** What kind of file a name is: its text after the last ".", in lower case (empty without a "."). */
export function sourceKindOfFile(name: string): "backup" | "manuscript" {
  const dot = name.lastIndexOf(".");
  return dot >= 0 && name.slice(dot + 1).toLowerCase() === "json" ? "backup" : "manuscript";
}
