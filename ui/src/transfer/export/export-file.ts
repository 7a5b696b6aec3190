// The file one export hands to the save dialog: a document of the book written in the chosen
// format, or the JSON backup of the whole project, with its file name and the format its history
// entry shows.
import { buildDocx } from "./docx-writer";
import { buildEpub } from "./epub-writer";
import {
  buildCharactersDocument,
  buildManuscriptDocument,
  buildOutlineDocument,
  exportFileName,
  exportFileStem,
  exportMeta,
  type ExportDocument,
  type ExportFormat,
  type ExportKind,
  type PresetKey,
} from "./export-document";
import { buildPdf } from "./pdf-writer";
import { backupFileName, backupText, buildProjectBackup, type ProjectRecords } from "./project-backup";
import { buildPlainText } from "./text-writer";

export interface ExportFile {
  file: Blob;
  fileName: string;
  /** The format as the export history shows it ("DOCX", "JSON"). */
  format: string;
}

async function writeFile(doc: ExportDocument, format: ExportFormat, preset: PresetKey, meta: ReturnType<typeof exportMeta>): Promise<Blob> {
  switch (format) {
    case "docx":
      return buildDocx(doc, preset, meta);
    case "pdf":
      return buildPdf(doc, meta);
    case "epub":
      return buildEpub(doc, meta);
    case "txt":
      return new Blob([buildPlainText(doc, meta)], { type: "text/plain;charset=utf-8" });
  }
}

/** The outline, manuscript or characters of the book as a file; `preset` shapes only the manuscript. */
export async function documentExportFile(
  records: ProjectRecords,
  kind: ExportKind,
  format: ExportFormat,
  preset: PresetKey,
): Promise<ExportFile> {
  const p = records.project;
  const doc =
    kind === "outline"
      ? buildOutlineDocument(p)
      : kind === "manuscript"
        ? buildManuscriptDocument(p, records.chapters)
        : buildCharactersDocument(p, records.characters, records.relationships);
  const file = await writeFile(doc, format, kind === "manuscript" ? preset : "standard", exportMeta(p));
  return { file, fileName: exportFileName(p.title, kind, format), format: format.toUpperCase() };
}

/** The whole project as the JSON backup the import dialog reads, stamped with `now`. */
export function backupExportFile(records: ProjectRecords, now: Date = new Date()): ExportFile {
  const text = backupText(buildProjectBackup(records, now));
  return {
    file: new Blob([text], { type: "application/json;charset=utf-8" }),
    fileName: backupFileName(exportFileStem(records.project.title), now),
    format: "JSON",
  };
}
