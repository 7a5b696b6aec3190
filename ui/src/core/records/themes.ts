// The themes table: a project's colour-coded story themes.
import type { CreateThemeFields, UpdateThemeFields } from "../record-fields.generated";

export interface Theme {
  id: string;
  projectId: string;
  name: string;
  description: string | null;
  /** A CSS colour, "#6366f1" unless chosen. */
  color: string;
  sortOrder: number;
  createdAt: string;
  updatedAt: string;
}

/** Argument `input` of `create_theme`. */
export type CreateTheme = CreateThemeFields;

/** Argument `input` of `update_theme`: a field left out keeps its stored value. */
export type UpdateTheme = UpdateThemeFields;
