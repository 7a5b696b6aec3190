// The inspector beside the editor: the matched outline scene, the characters the text names, the
// figures of the text, the open node's notes and the last AI draft's context. Each section folds.
import { ChevronDown, ChevronRight } from "lucide-react";
import { useDeferredValue, useMemo, useState, type ReactNode } from "react";
import { characterDisplayName, characterMentionedIn } from "../../../lib/character-template";
import { focusRingClass } from "../../../lib/a11y";
import { joinClassNames } from "../../../lib/join-class-names";
import { countWords, totalWordCount } from "../../../lib/word-count";
import { AiContextBody } from "./ai-context-section";
import { useDraftAi } from "./draft-ai";
import { useDraft } from "./draft-provider";
import { NOTE_COLOURS } from "./notes-panel";
import { OutlineSceneDetails } from "./outline-strip";
import { paragraphCount, readingTime } from "./writing-aids";

function Section({ title, initiallyOpen = true, children }: { title: string; initiallyOpen?: boolean; children: ReactNode }) {
  const [open, setOpen] = useState(initiallyOpen);
  return (
    <section className="border-b px-3 py-2">
      <button
        type="button"
        aria-expanded={open}
        className={joinClassNames("flex w-full items-center gap-1 rounded text-left text-xs font-semibold tracking-wide text-muted-foreground uppercase", focusRingClass)}
        onClick={() => setOpen((v) => !v)}
      >
        {open ? <ChevronDown className="h-3 w-3" aria-hidden="true" /> : <ChevronRight className="h-3 w-3" aria-hidden="true" />}
        {title}
      </button>
      {open ? <div className="mt-2 text-sm">{children}</div> : null}
    </section>
  );
}

function Stat({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between py-0.5">
      <dt className="text-muted-foreground">{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

const roleOf = (payload: unknown): string | null => {
  if (typeof payload !== "object" || payload === null) return null;
  const role = (payload as Record<string, unknown>).role;
  return typeof role === "string" && role.trim() !== "" ? role : null;
};

export function Inspector() {
  const { selectedId, text, nodes, notes, characters, matchedScene } = useDraft();
  const { lastContext } = useDraftAi();
  const deferred = useDeferredValue(text);
  const words = useMemo(() => countWords(deferred), [deferred]);
  const named = useMemo(() => characters.filter((payload) => characterMentionedIn(payload, deferred)), [characters, deferred]);
  const paragraphs = useMemo(() => paragraphCount(deferred), [deferred]);
  const openNotes = notes.filter((n) => n.chapterId === selectedId && !n.resolved);

  return (
    <aside aria-label="Inspector" className="flex w-70 shrink-0 flex-col overflow-y-auto border-l bg-card/40">
      <h2 className="border-b px-3 py-2 text-sm font-semibold">Inspector</h2>
      {matchedScene ? (
        <Section title="Scene">
          <OutlineSceneDetails scene={matchedScene} />
        </Section>
      ) : null}
      <Section title="Characters" initiallyOpen={named.length > 0} key={named.length > 0 ? "named" : "none"}>
        {named.length === 0 ? (
          <p className="text-xs text-muted-foreground">No character names detected</p>
        ) : (
          <ul className="flex flex-wrap gap-1">
            {named.map((payload, at) => {
              const role = roleOf(payload);
              return (
                <li key={at} className="rounded-full bg-muted px-2 py-0.5 text-xs">
                  {characterDisplayName(payload)}
                  {role ? <span className="text-muted-foreground"> ({role})</span> : null}
                </li>
              );
            })}
          </ul>
        )}
      </Section>
      <Section title="Stats">
        <dl className="text-sm">
          <Stat label="Chapter" value={`${words.toLocaleString()} words`} />
          <Stat label="Manuscript" value={`${totalWordCount(nodes).toLocaleString()} words`} />
          <Stat label="Reading time" value={readingTime(words)} />
          <Stat label="Paragraphs" value={paragraphs.toLocaleString()} />
          <Stat label="Characters" value={deferred.length.toLocaleString()} />
        </dl>
      </Section>
      {openNotes.length > 0 ? (
        <Section title={`Notes (${openNotes.length})`}>
          <ul className="flex flex-col gap-1.5">
            {openNotes.map((note) => (
              <li key={note.id} className="text-xs">
                <span className={joinClassNames("font-semibold", NOTE_COLOURS[note.noteType]?.text ?? "")}>{note.noteType.toUpperCase()}</span>{" "}
                <span dir="auto" className="[overflow-wrap:anywhere]">
                  {note.content}
                </span>
              </li>
            ))}
          </ul>
        </Section>
      ) : null}
      {lastContext ? (
        <Section title="AI Context" initiallyOpen={false}>
          <AiContextBody />
        </Section>
      ) : null}
    </aside>
  );
}
