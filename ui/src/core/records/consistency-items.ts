// A project's consistency rules: established facts that must stay true, shared across a series.

/** One rule. */
export interface ConsistencyItem {
  id: string;
  projectId: string;
  category: string;
  title: string;
  content: string;
  reference: string | null;
  seriesId: string | null;
  createdAt: string;
  updatedAt: string;
}
