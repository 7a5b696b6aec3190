import { describe, expect, it } from "vitest";
import { importFlowReducer, INITIAL_IMPORT_STATE, sourceKindOfFile, type ImportAction, type ImportFlowState } from "./import-flow";
import { normalizeBackup } from "./backup-reader";

const source = { kind: "backup" as const, backup: normalizeBackup({ project: { title: "T" } }) };
const at = (stage: ImportFlowState["stage"], extra: Partial<ImportFlowState> = {}): ImportFlowState => ({
  ...INITIAL_IMPORT_STATE,
  stage,
  source: stage === "review" || stage === "importing" ? source : null,
  ...extra,
});

describe("importFlowReducer", () => {
  it.each<[string, ImportFlowState, ImportAction, Partial<ImportFlowState>]>([
    ["a file is read from the upload screen", at("upload"), { type: "read", kind: "backup", status: "Reading JSON file..." }, { stage: "parsing", kind: "backup", status: "Reading JSON file..." }],
    ["no second source while one is read", at("parsing"), { type: "read", kind: "scrivener", status: "x" }, { stage: "parsing", kind: "manuscript" }],
    ["a manuscript goes on to the analysis", at("parsing"), { type: "analyze" }, { stage: "analyzing" }],
    ["the reading ends in the review", at("analyzing"), { type: "review", source }, { stage: "review", kind: "backup", source }],
    ["the import starts from the review only", at("upload"), { type: "import" }, { stage: "upload" }],
    ["the import starts", at("review"), { type: "import" }, { stage: "importing" }],
    ["the import ends", at("importing"), { type: "done", projectId: "p", counts: { chapters: 1 } }, { stage: "done", projectId: "p", counts: { chapters: 1 } }],
    ["a failure while busy", at("importing"), { type: "fail", error: "boom" }, { stage: "error", error: "boom" }],
    ["a late failure after the dialog was cleared is dropped", at("upload"), { type: "fail", error: "late" }, { stage: "upload", error: "" }],
    ["the basic box changes only on the upload screen", at("review"), { type: "toggleBasic" }, { basic: false }],
    ["the basic box", at("upload"), { type: "toggleBasic" }, { basic: true }],
    ["start over clears everything, the basic box too", at("error", { basic: true, error: "x" }), { type: "reset" }, INITIAL_IMPORT_STATE],
  ])("%s", (_name, state, action, expected) => {
    expect(importFlowReducer(state, action)).toMatchObject(expected);
  });
});

describe("sourceKindOfFile", () => {
  it.each([
    ["book.json", "backup"],
    ["BOOK.JSON", "backup"],
    ["book.json.txt", "manuscript"],
    ["json", "manuscript"],
    ["novel.DOCX", "manuscript"],
  ])("%s", (name, kind) => {
    expect(sourceKindOfFile(name)).toBe(kind);
  });
});
