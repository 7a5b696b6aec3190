// The world of a book: places, factions, magic, history, culture and technology, one item per row.
import type { CreateWorldbuildingItemFields, UpdateWorldbuildingItemFields } from "../record-fields.generated";

/** One world-building item; `data` holds its description and detail fields (any JSON object). */
export interface WorldbuildingItem {
  id: string;
  projectId: string;
  type: string;
  name: string;
  data: unknown;
  seriesId: string | null;
  createdAt: string;
  updatedAt: string;
}

/** Argument `input` of `create_worldbuilding_item`. */
export type CreateWorldbuildingItem = CreateWorldbuildingItemFields;

/** Argument `input` of `update_worldbuilding_item`; a given `data` replaces the stored object whole. */
export type UpdateWorldbuildingItem = UpdateWorldbuildingItemFields;
