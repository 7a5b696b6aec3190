export const WORKFLOWS: ReadonlyArray<{ name: string; steps: readonly string[] }> = [
  {
    name: "Plotter",
    steps: [
      'Create a project with "Start with AI Outline" from your story idea.',
      "Review the outline, characters and world it produced, and rework what does not fit.",
      "Fill in the style sheet on the Idea tab and the Story Compass.",
      "Draft chapter by chapter along the outline in the Draft tab.",
      "Run the consistency scan and repair weak scenes with Scene Surgery.",
      "Export the manuscript.",
    ],
  },
  {
    name: "Pantser",
    steps: [
      'Create a blank project with "Start from Scratch".',
      "Write in the Draft tab and let the story find its way.",
      "Add characters and world-building as they turn up.",
      "Build the outline after drafting, to see the shape of what you wrote.",
      "Add consistency items along the way, so facts stay fixed.",
      "Open the Stuck Helper when the next scene will not come.",
    ],
  },
  {
    name: "Importer",
    steps: [
      "Import your manuscript, with the AI or with the basic import.",
      "Review the characters and world the import found, or fill them in yourself.",
      "Fill the gaps in the outline and the story bible.",
      "Add consistency items for the facts that must not change.",
      "Repair weak scenes with Scene Surgery.",
      "Export the revised manuscript.",
    ],
  },
  {
    name: "Scrivener Migrator",
    steps: [
      "Choose Import and then a Scrivener project.",
      "Select the project's .scriv folder.",
      "Review what was found.",
      'Open the project and read the "Welcome to Tallowind" dialog.',
      "Look over your structure in the corkboard view of the Outline tab.",
      'Click "Analyze with AI" to chart the emotional arc.',
      "Set up your rules in the Consistency tab.",
    ],
  },
  {
    name: "Series Writer",
    steps: [
      "Finish book one.",
      'Click "Clone for Next Book".',
      "Choose what to carry over, or share the cast and world as a series.",
      "Update the outline for the new story.",
      "Adjust the characters who changed and add the new ones.",
      "Shared characters, world and rules carry over into every book of the series.",
    ],
  },
];

export function Workflows() {
  return (
    <div className="grid gap-4 sm:grid-cols-2" data-testid="guide-workflows">
      {WORKFLOWS.map(({ name, steps }) => (
        <div key={name} className="rounded-lg border bg-card p-4 text-card-foreground shadow-sm">
          <h3 className="mb-2 font-semibold">{name}</h3>
          <ol className="list-decimal space-y-1 pl-5 text-sm text-muted-foreground">
            {steps.map((step) => (
              <li key={step}>{step}</li>
            ))}
          </ol>
        </div>
      ))}
    </div>
  );
}
