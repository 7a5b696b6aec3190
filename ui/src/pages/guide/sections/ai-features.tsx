import { Sparkles } from "lucide-react";
import { GuideCard } from "../guide-section";
import {
  countWord,
  CRUTCH_GUTTER,
  FOCUS_MODE_EXIT_KEY,
  FOCUS_MODE_KEYS,
  MAX_CONTEXT_TEXT,
  MODEL_TIERS,
  TEMPERATURE_RANGE_TEXT,
  TOP_P_RANGE_TEXT,
} from "../guide-facts";

/** The feature table: a name (with the release that brought it, where it has one) and what it does. */
export const AI_FEATURE_ROWS: ReadonlyArray<readonly [name: string, text: string]> = [
  [
    "Outline Generation",
    'From your title and story idea ("Start with AI Outline", or generation in the Outline tab), the AI writes an outline of acts and scenes together with characters, world-building elements and consistency items.',
  ],
  [
    "Emotional Arc Analysis",
    "The AI reads your outline and charts the emotional course of its scenes, so you can see where the story rises and where it sags.",
  ],
  [
    "From Outline Scaffold",
    'No AI: "From Outline" in the binder\'s add menu builds parts and chapters from your outline\'s acts and scenes and links them to it.',
  ],
  [
    "Chapter Drafting",
    "The AI drafts the open chapter or scene from your outline, characters, world and style sheet; the text streams into the editor as it is written.",
  ],
  [
    "AI Revision",
    "Polish, Expand, Shorten and Revise rework a whole chapter or just the selected passage, and show the proposal for review.",
  ],
  ["Stuck Helper", "When you are stuck, the writing coach offers prompts and ideas for where the scene could go next."],
  [
    "Scene Surgery",
    "The AI examines a scene and proposes targeted repairs (see Scene Surgery: Two Ways to Use It below).",
  ],
  [
    "AI Edit Review",
    "Every proposed revision opens in a review that marks each added and removed word; accept it or reject it.",
  ],
  [
    "Auto-Snapshots Before AI Edits",
    "Before an accepted AI change is stored, Tallowind saves a snapshot of the chapter's previous text, so you can always go back.",
  ],
  [
    "Outline Regeneration (per act / scene)",
    "Ask the AI to rewrite one act or one scene of your outline and review the proposal before it replaces the old one.",
  ],
  [
    "Character Section Regeneration",
    "The AI button of a profile section rewrites just that section, using the rest of the profile and your notes; you review the proposal field by field.",
  ],
  [
    "Sampling Overrides",
    `Settings, AI Provider, Advanced sampling: Temperature (${TEMPERATURE_RANGE_TEXT}) and Top P (${TOP_P_RANGE_TEXT}) for every request. Leave them blank for the model's own values; a feature that sets its own value keeps it.`,
  ],
  [
    "Add from Outline (Binder)",
    'No AI: the binder\'s "Add scenes from your outline" picker lists your outline\'s scenes; add any one to the binder with its "+" button.',
  ],
  [
    "Sync from Outline (Timeline)",
    'No AI: "Sync from Outline" in the Timeline tab adds a story event for each outline scene and a historical event for each history item of your world, skipping events already there.',
  ],
  [
    "Outline Structural Validation",
    "No AI: the Outline tab points out duplicate or empty titles, empty acts and scenes that overlap in content.",
  ],
  [
    "Post-Draft Validators + AI Prose Sanitizer",
    "After a draft, Tallowind checks the text and cleans out leftovers of the model's formatting before you keep it.",
  ],
  [
    "Persistent Character Chat Selection",
    "The character you chat with is remembered for each project and is still chosen when you come back.",
  ],
  [
    "New Character Picker (Phase C)",
    "When a draft introduces unnamed walk-on characters, Tallowind asks you to name them, creates their profiles and puts the names into the text.",
  ],
  [
    "Character Era + Age Arithmetic",
    "A generated character's age and birth date fit the time your story is set in, and the arithmetic between them agrees.",
  ],
  [
    "Consistency Scan: Extract-then-Diff (Phase D)",
    "The scan asks the model only to list who and what appears in each chapter; Tallowind itself compares that list with your characters and world and reports the contradictions.",
  ],
  [
    "Persistent Contradiction Dismissal",
    "A finding you dismiss stays dismissed for the project, in later scans too.",
  ],
  [
    "Manuscript Review (v1.4.11)",
    'No AI: "Run Review" in the Review tab measures readability, passive voice, dialogue, sentence rhythm, point of view, senses, show versus tell, crutch words, repeated phrases, clichés and character presence.',
  ],
  ["AI-Augmented Review (v1.4.12)", '"Run with AI" adds the model\'s notes on clichés and telling passages to the review.'],
  [
    "Ambient Crutch-Word Gutter (v1.4.12)",
    `No AI: in a chapter of at least ${CRUTCH_GUTTER.minWords} words, the Draft tab points out up to ${CRUTCH_GUTTER.top} words you used ${CRUTCH_GUTTER.minCount} times or more. Dismiss a hint when the repetition is deliberate.`,
  ],
  [
    "Review Calibration + Baselines (v1.4.14)",
    "The review's figures come with the usual range for fiction, so you can see at a glance which ones are worth a look.",
  ],
  [
    "Series Continuity (v1.4.15)",
    "Books of one series share their characters, world-building and consistency items: a change in one book shows in every book.",
  ],
  [
    "Link Characters to Each Other (v1.4.21)",
    "No AI: link two characters in the Relationships section of a profile and describe how they stand to each other.",
  ],
  [
    "Custom Character Order + Groups (v1.4.20)",
    "No AI: arrange the cast in your own order by dragging and gather characters in named groups.",
  ],
  ["Chat Formatting (v1.4.20)", "Chat replies are shown formatted: headings, lists, emphasis and tables."],
  [
    "No More Repeated Scene Events (v1.4.20)",
    "Drafting tells the model what earlier chapters already covered, so scenes are not written twice.",
  ],
  [
    "Chat Context Actually Delivered (v1.4.18)",
    "The chat packs your project into the room the model has and keeps as much of the conversation as the model can take.",
  ],
  ["Character Search + Sort (v1.4.18)", "No AI: search the cast by name or logline and sort it by order added, A to Z or your own order."],
  [
    "Chat Knows Your Whole Project (v1.4.17)",
    "The Writing Assistant receives your cast, world, rules, compass and outline down to single scenes, with the characters and places you ask about first.",
  ],
  [
    "Longer Chapters + Crutch Refinements (v1.4.16)",
    "Chapter lengths follow the model's size (see Model Profiles below), and the crutch-word hints leave out your characters' names and common small words.",
  ],
  [
    "When should I use series sharing? (v1.4.15)",
    'Share when the books are one continuity: tick "Part of a series" when you clone. For a spin-off that should go its own way, copy instead, or leave the series later from the book\'s card on the dashboard.',
  ],
  [
    "Smart Landing Tab (v1.4.12)",
    "A project opens on the Draft tab; a new, empty project opens on the Idea tab.",
  ],
  [
    "Right-Click Menus",
    "No AI: right-click an item in the binder to rename, duplicate, move, change the type of, add to or delete it.",
  ],
  [
    "Inspector Panel",
    "No AI: the Inspector beside the editor shows the outline scene of the open chapter, its figures, the characters it names and its notes.",
  ],
  ["Scene Splitting", "No AI: Split cuts the chapter at the cursor; the rest becomes a new item right after it."],
  [
    "Focus Mode",
    `No AI: ${FOCUS_MODE_KEYS} hides everything but the text; ${FOCUS_MODE_EXIT_KEY} leaves it.`,
  ],
  ["Consistency Sync", 'No AI: "Sync from Project" turns your characters and world-building into consistency rules.'],
  ["Consistency Scan", "The AI reads your chapters in order and reports contradictions with your story bible."],
  [
    "AI Fix (Consistency)",
    "For a finding, the AI proposes a corrected passage; you see it before and after, and a snapshot is saved before the fix is applied.",
  ],
  ["AI Chat", "Ask the Writing Assistant anything about your story; replies stream in as they are written."],
  ["Character Chat", "Talk with one of your characters, who answers in character from their profile."],
  [
    "Model Auto-Detection",
    `Tallowind reads your model's size and context window from the server (or guesses it from the name) and sets word targets, time-outs, chat history and context budget to fit, requesting a context window of at most ${MAX_CONTEXT_TEXT} tokens.`,
  ],
  [
    "Manuscript Import",
    "Bring in a .docx, .md or .txt manuscript; the AI finds chapters, characters, world-building and more (see Import & Export).",
  ],
];

export function AiFeatures() {
  return (
    <div className="flex flex-col gap-6">
      <p className="text-sm text-muted-foreground">
        Every AI feature needs a running local provider with a model loaded, and every AI feature is optional.
      </p>
      <div className="scrollbar-thin overflow-x-auto rounded-lg border">
        <table className="w-full text-left text-sm">
          <thead className="bg-muted/50">
            <tr>
              <th scope="col" className="px-4 py-2 font-semibold">
                Feature
              </th>
              <th scope="col" className="px-4 py-2 font-semibold">
                What It Does
              </th>
            </tr>
          </thead>
          <tbody className="divide-y">
            {AI_FEATURE_ROWS.map(([name, text]) => (
              <tr key={name} className="align-top">
                <th scope="row" className="px-4 py-2 font-medium whitespace-nowrap text-foreground">
                  {name}
                </th>
                <td className="min-w-64 px-4 py-2 text-muted-foreground">{text}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>

      <GuideCard
        title="Scene Surgery: Two Ways to Use It"
        icon={Sparkles}
        iconClassName="text-ai-strong"
        className="border-ai/30"
      >
        <p>
          <strong className="font-semibold text-foreground">Surgery Mode (suggestion list).</strong> Run Scene Surgery on
          the whole scene and the AI lists the problems it finds, each with a proposed repair. Apply the ones you want;
          each passes through the review of the change before it is stored.
        </p>
        <p>
          <strong className="font-semibold text-foreground">Selection surgery.</strong> Select a passage first and Scene
          Surgery works on that passage alone, which is quicker and keeps the rest of the scene as it is.
        </p>
        <p>
          <strong className="font-semibold text-foreground">Ollama vs LM Studio.</strong> Analysing a whole scene is the
          heavier task. With a slow model or server it can take a while; selection surgery and the revision tools are
          lighter when time matters.
        </p>
      </GuideCard>

      <GuideCard title="Model Profiles & Recommendations">
        <p>
          {`Tallowind sorts your model into one of ${countWord(MODEL_TIERS.length)} tiers by its size and fits the length of drafted chapters to it:`}
        </p>
        <ul className="grid gap-2 sm:grid-cols-2" data-testid="guide-model-tiers">
          {MODEL_TIERS.map((tier) => (
            <li key={tier.tier} className="rounded-md bg-muted/50 px-3 py-2">
              <strong className="font-semibold text-foreground">{tier.name}</strong>
              <span className="block text-xs text-muted-foreground">{tier.size}</span>
              <span className="block text-xs text-muted-foreground">{`e.g. ${tier.examples.join(", ")}`}</span>
              <span className="block text-xs text-muted-foreground">{`Chapters of ${tier.chapterWords}`}</span>
            </li>
          ))}
        </ul>
        <p className="text-muted-foreground">
          Word targets, context budgets, time-outs and the depth of chat history follow the model automatically.
        </p>
      </GuideCard>
    </div>
  );
}
