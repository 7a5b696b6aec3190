// A project's world-building items (places, cultures, magic, ...), shared across a series.

/** One item; `data` is a free JSON object (an empty object when the stored text was unreadable). */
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
