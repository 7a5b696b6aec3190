// Reads the scenes out of a project's outline for the timeline: the outline is free JSON written
// by the Outline tab, the AI or an import, so every level is checked before it is trusted.

/** One scene of the outline as the timeline takes it. */
export interface OutlineScene {
  /** Trimmed; never empty. */
  title: string;
  /** The scene's summary, else its description; absent when neither is a non-empty text. */
  description?: string;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const nonEmptyText = (value: unknown): string | undefined =>
  typeof value === "string" && value.trim() !== "" ? value : undefined;

/**
 * The outline's scenes in reading order: for each act of `acts`, its `scenes`, or its `chapters`
 * when it has no scenes. Anything that is not an act or scene object, and a scene without a
 * title, is passed over.
 */
export function outlineScenes(outline: unknown): OutlineScene[] {
  if (!isObject(outline) || !Array.isArray(outline.acts)) return [];
  const scenes: OutlineScene[] = [];
  for (const act of outline.acts) {
    if (!isObject(act)) continue;
    const entries = Array.isArray(act.scenes) && act.scenes.length > 0 ? act.scenes : Array.isArray(act.chapters) ? act.chapters : [];
    for (const entry of entries) {
      if (!isObject(entry) || typeof entry.title !== "string") continue;
      const title = entry.title.trim();
      if (title === "") continue;
      const description = nonEmptyText(entry.summary) ?? nonEmptyText(entry.description);
      scenes.push(description === undefined ? { title } : { title, description });
    }
  }
  return scenes;
}
