// The guide's sections in page order: the anchor of each and its entry in the contents rail.

export interface GuideContentsEntry {
  id: string;
  label: string;
}

export const guideContents: readonly GuideContentsEntry[] = [
  { id: "getting-started", label: "Getting Started" },
  { id: "project-tabs", label: "Project Tabs" },
  { id: "ai-features", label: "AI Features" },
  { id: "clone", label: "Clone for Next Book" },
  { id: "import-export", label: "Import & Export" },
  { id: "move-computer", label: "Moving to Another Computer" },
  { id: "settings", label: "Settings" },
  { id: "workflows", label: "Common Workflows" },
  { id: "tips", label: "Tips" },
  { id: "troubleshooting", label: "Troubleshooting" },
];

/** A section's heading: its contents label, except for the tips. */
export function sectionTitle(id: string): string {
  if (id === "tips") return "Tips for Best Results";
  const entry = guideContents.find((e) => e.id === id);
  if (!entry) throw new Error(`No guide section "${id}"`);
  return entry.label;
}
