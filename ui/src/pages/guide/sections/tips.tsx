import { CRUTCH_GUTTER, FOCUS_MODE_KEYS, QUICK_CAPTURE_KEYS, SHORTCUTS_LIST_KEYS } from "../guide-facts";

export const TIP_GROUPS: ReadonlyArray<{ title: string; tips: readonly string[] }> = [
  {
    title: "AI Generation",
    tips: [
      "Fill in the Idea tab first: premise, genre, tone, point of view and tense guide every AI feature.",
      "Pick the largest model your computer runs comfortably; larger models keep long chapters on course.",
      "Treat AI output as a first draft: keep what works and rewrite the rest in your own voice.",
      "An AI edit changes nothing until you accept it, and a snapshot keeps the text from before.",
    ],
  },
  {
    title: "Writing",
    tips: [
      `Use Focus Mode (${FOCUS_MODE_KEYS}) to hide everything but the page.`,
      "Turn on Typewriter Scroll in Settings to keep the line you write in the middle of the screen.",
      "Take a snapshot before a big rewrite; Version History brings any one back.",
      `Watch the gutter: in chapters of ${CRUTCH_GUTTER.minWords} words or more it points out words you lean on.`,
      "Keep notes for a scene in its Notes panel instead of the text.",
      `Catch a passing idea with Quick Capture (${QUICK_CAPTURE_KEYS}) from anywhere.`,
    ],
  },
  {
    title: "Outline & Characters",
    tips: [
      "Start from a structure template and rename the acts to fit your story.",
      "Give each scene an emotional target and an intensity; the emotional arc chart then shows where the story sags.",
      "Give characters aliases, so the consistency scan recognises every name they go by.",
      "Link characters in the Relationships section; the chat and the scan use those links.",
    ],
  },
  {
    title: "Sampling controls (Settings \u2192 AI Provider)",
    tips: [
      "Leave Temperature and Top P blank unless you have a reason: each model then uses its own values.",
      "Lower the temperature for steadier, more literal text; raise it for bolder prose.",
      "A Top P around 0.9 is a common choice; lower values keep to the likeliest words.",
      "Features that set their own values keep them, whatever you enter here.",
    ],
  },
  {
    title: "Organization",
    tips: [
      "Use parts and folders in the binder to group chapters and scenes.",
      "Gather characters in named groups and sort them in your own order.",
      `See every shortcut with ${SHORTCUTS_LIST_KEYS}.`,
      "Export a full JSON backup from the Exports tab now and then.",
    ],
  },
];

export function Tips() {
  return (
    <div className="flex flex-col gap-5">
      {TIP_GROUPS.map(({ title, tips }) => (
        <div key={title}>
          <h3 className="mb-2 text-sm font-semibold">{title}</h3>
          <ul className="list-disc space-y-1 pl-5 text-sm text-muted-foreground marker:text-muted-foreground">
            {tips.map((tip) => (
              <li key={tip}>{tip}</li>
            ))}
          </ul>
        </div>
      ))}
    </div>
  );
}
