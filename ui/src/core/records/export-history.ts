// The export history: one record per file the Exports tab has written.
import type { CreateExportHistoryFields } from "../record-fields.generated";

/** One recorded export; `format` is one of "MARKDOWN", "PDF", "DOCX", "JSON", "TXT", "EPUB". */
export interface ExportHistory {
  id: string;
  projectId: string;
  format: string;
  filePath: string;
  createdAt: string;
}

/** Argument `input` of `create_export`. */
export interface CreateExportHistory extends CreateExportHistoryFields {
  projectId: string;
  format: string;
  filePath: string;
}
