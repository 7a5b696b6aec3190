// The import dialog's steps: reading a file or a Scrivener folder, the analysis, the import run.
// Every step awaits the one before; a step that finishes after the dialog was cleared (closed,
// "Start Over") changes nothing, because each clearing starts a new generation.
import { useReducer, useRef } from "react";
import { callCommand } from "../../core/commands";
import { openFolderDialog } from "../../core/frame/dialog";
import { errorText } from "../../lib/error-text";
import { BACKUP_SIZE_LIMIT, BACKUP_TOO_LARGE, readBackupText } from "./backup-reader";
import { analyzeManuscriptWithAi, basicAnalysis } from "./import-analysis";
import {
  importFlowReducer,
  INITIAL_IMPORT_STATE,
  sourceKindOfFile,
  type ImportAction,
  type ImportFlowState,
} from "./import-flow";
import { foundStatus } from "./import-review";
import { importBackup, importManuscript, importScrivenerProject } from "./import-runs";
import { fileBytes, readManuscriptFile } from "./manuscript-file";
import type { ScrivenerProject } from "./scrivener-mapping";

export const SCRIVENER_FOLDER_TITLE = "Select Scrivener Project Folder (.scriv)";

export interface ImportFlow {
  state: ImportFlowState;
  /** Reads a picked or dropped file (manuscript or backup). */
  readFile: (file: File) => Promise<void>;
  /** Asks for a Scrivener project folder and reads it. */
  readScrivenerFolder: () => Promise<void>;
  /** Creates the project from the reviewed source. */
  runImport: () => Promise<void>;
  toggleBasic: () => void;
  /** Back to the upload screen with everything cleared. */
  reset: () => void;
}

export function useImportFlow(): ImportFlow {
  const [state, dispatch] = useReducer(importFlowReducer, INITIAL_IMPORT_STATE);
  // The latest state for the steps' closures, and the generation that a clearing ends.
  const current = useRef(state);
  current.current = state;
  const generation = useRef(0);
  // The generation of the step that runs, set before its first await, so a second drop or click
  // during a step starts nothing.
  const stepping = useRef<number | null>(null);

  /** Starts a step: its dispatch (silent once the dialog was cleared) and its end; null while another runs. */
  const begin = (stage: ImportFlowState["stage"]) => {
    if (stepping.current !== null || current.current.stage !== stage) return null;
    const gen = generation.current;
    stepping.current = gen;
    return {
      send: (action: ImportAction) => {
        if (gen === generation.current) dispatch(action);
      },
      end: () => {
        if (stepping.current === gen) stepping.current = null;
      },
    };
  };

  const readFile = async (file: File) => {
    const step = begin("upload");
    if (!step) return;
    const { send } = step;
    const { basic } = current.current;
    try {
      if (sourceKindOfFile(file.name) === "backup") {
        send({ type: "read", kind: "backup", status: "Reading JSON file..." });
        if (file.size > BACKUP_SIZE_LIMIT) throw new Error(BACKUP_TOO_LARGE);
        const backup = readBackupText(new TextDecoder().decode(await fileBytes(file)));
        send({ type: "review", source: { kind: "backup", backup } });
      } else {
        send({ type: "read", kind: "manuscript", status: "Reading file..." });
        const manuscript = await readManuscriptFile(file);
        send({ type: "status", status: foundStatus(manuscript.chapters.length, manuscript.wordCount) });
        let analysis;
        if (basic) {
          analysis = basicAnalysis(manuscript);
        } else {
          send({ type: "analyze" });
          analysis = await analyzeManuscriptWithAi(manuscript, (status) => send({ type: "status", status }));
        }
        send({ type: "review", source: { kind: "manuscript", manuscript, analysis } });
      }
    } catch (error) {
      send({ type: "fail", error: errorText(error) });
    } finally {
      step.end();
    }
  };

  const readScrivenerFolder = async () => {
    const step = begin("upload");
    if (!step) return;
    const { send } = step;
    try {
      const folderPath = await openFolderDialog({ title: SCRIVENER_FOLDER_TITLE });
      // Closing the folder dialog without a choice changes nothing.
      if (folderPath === null) return;
      send({ type: "read", kind: "scrivener", status: "Reading Scrivener project..." });
      const project = (await callCommand("parse_scrivener_project", { folderPath })) as unknown as ScrivenerProject;
      send({ type: "review", source: { kind: "scrivener", project } });
    } catch (error) {
      send({ type: "read", kind: "scrivener", status: "" });
      send({ type: "fail", error: errorText(error) });
    } finally {
      step.end();
    }
  };

  const runImport = async () => {
    const source = current.current.source;
    const step = source ? begin("review") : null;
    if (!source || !step) return;
    const { send } = step;
    send({ type: "import" });
    const status = (text: string) => send({ type: "status", status: text });
    try {
      const result =
        source.kind === "scrivener"
          ? await importScrivenerProject(source.project, status)
          : source.kind === "backup"
            ? await importBackup(source.backup, status)
            : await importManuscript(source.manuscript.chapters, source.analysis, status);
      send({ type: "done", projectId: result.projectId, counts: result.counts });
    } catch (error) {
      send({ type: "fail", error: errorText(error) });
    } finally {
      step.end();
    }
  };

  const reset = () => {
    generation.current += 1;
    stepping.current = null;
    dispatch({ type: "reset" });
  };

  const toggleBasic = () => dispatch({ type: "toggleBasic" });

  return { state, readFile, readScrivenerFolder, runImport, toggleBasic, reset };
}
