// The writer's own font files as the core lists them.

/** One entry of the core's font list. */
export interface CustomFont {
  fileName: string;
  familyName: string;
}
