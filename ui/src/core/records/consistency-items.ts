// The consistency rules of a book (shared across its series) and the dismissed scan findings.
import type { CreateConsistencyItemFields, UpdateConsistencyItemFields } from "../record-fields.generated";

/** The six kinds of rule the core accepts. */
export type ConsistencyCategory = "CHARACTER" | "LOCATION" | "EVENT" | "RULE" | "ITEM" | "CUSTOM";

export interface ConsistencyItem {
  id: string;
  projectId: string;
  category: ConsistencyCategory;
  title: string;
  content: string;
  reference: string | null;
  seriesId: string | null;
  createdAt: string;
  updatedAt: string;
}

/** Argument `input` of `create_consistency_item`. */
export interface CreateConsistencyItem extends CreateConsistencyItemFields {
  category: ConsistencyCategory;
}

/** Argument `input` of `update_consistency_item`: a field left out keeps its stored value. */
export interface UpdateConsistencyItem extends UpdateConsistencyItemFields {
  category?: ConsistencyCategory;
}
