// The Idea tab: the book's title and concept, the style sheet every AI feature reads, the voice
// profile and the book details. It saves by itself 1.5 seconds after the last change.
import { BookMarked, Loader2, Plus, Save, Sparkles, X } from "lucide-react";
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { AiTimeoutError, parseModelJson, runChat } from "../../../ai";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import { Input, Label, Select, Textarea } from "../../../components/ui/input";
import type { WorkspaceTabProps } from "../tab-props";
import { readSuggestions, suggestionMessages, type IdeaSuggestion } from "./idea-ai";
import { addGuideline, guidelines, removeGuideline, type GuidelineList } from "./idea-save";
import { useIdeaCopies } from "./use-idea-copies";
import { VoiceProfileCard } from "./voice-profile-card";

const POV_OPTIONS: Array<[string, string]> = [
  ["", "Select..."],
  ["first_person", "First Person"],
  ["third_limited", "Third Person Limited"],
  ["third_omniscient", "Third Person Omniscient"],
];
const TENSE_OPTIONS: Array<[string, string]> = [
  ["", "Select..."],
  ["past", "Past Tense"],
  ["present", "Present Tense"],
];

function Field({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children(id)}
    </div>
  );
}

const styleText = (value: unknown) => (typeof value === "string" ? value : "");

export function IdeaTab({ projectId, project, onProjectUpdate }: Pick<WorkspaceTabProps, "projectId" | "project" | "onProjectUpdate">) {
  const { copies, edit, saveAll, saving } = useIdeaCopies(project, onProjectUpdate);
  const [newEntry, setNewEntry] = useState<Record<GuidelineList, string>>({ dos: "", donts: "" });
  const [suggesting, setSuggesting] = useState(false);
  const [suggestions, setSuggestions] = useState<IdeaSuggestion[]>([]);

  // The project the copies belong to now; suggestions asked for another one are dropped.
  const copiesProject = useRef(copies.projectId);
  useEffect(() => {
    copiesProject.current = copies.projectId;
  });

  const setStyle = (key: string, value: string) => edit((old) => ({ style: { ...old.style, [key]: value } }));

  const add = (list: GuidelineList) => {
    const style = addGuideline(copies.style, list, newEntry[list]);
    if (!style) return;
    edit({ style });
    setNewEntry((old) => ({ ...old, [list]: "" }));
  };

  const suggest = async () => {
    const startedFor = copies.projectId;
    setSuggesting(true);
    try {
      const answer = await runChat(suggestionMessages(copies), { temperature: 0.9, maxTokens: 2000, jsonFormat: true });
      const offered = readSuggestions(parseModelJson(answer));
      if (offered && copiesProject.current === startedFor) setSuggestions(offered);
    } catch (error) {
      reportFailure(error, {
        failure: "Failed to suggest ideas",
        // A slow model is running: asking whether it runs would send the writer the wrong way.
        notice: error instanceof AiTimeoutError ? error.message : "AI suggestion failed — is Ollama running?",
      });
    } finally {
      setSuggesting(false);
    }
  };

  const guidelineEditor = (list: GuidelineList) => {
    const dos = list === "dos";
    const entries = guidelines(copies.style, list);
    const listName = dos ? "dos" : "don'ts";
    return (
      <Field label={dos ? "Writing Guidelines (Do's)" : "Writing Restrictions (Don'ts)"}>
        {(id) => (
          <>
            <div className="flex gap-2">
              <Input
                id={id}
                value={newEntry[list]}
                placeholder={dos ? "e.g., Use vivid sensory details" : "e.g., Avoid passive voice"}
                onChange={(event) => setNewEntry((old) => ({ ...old, [list]: event.target.value }))}
                onKeyDown={(event) => {
                  if (event.key === "Enter") {
                    event.preventDefault();
                    add(list);
                  }
                }}
              />
              <Button variant="outline" size="icon" aria-label={`Add to ${listName}`} onClick={() => add(list)}>
                <Plus className="h-4 w-4" aria-hidden="true" />
              </Button>
            </div>
            {entries.length > 0 ? (
              <ul className="flex flex-wrap gap-1.5">
                {entries.map((entry, index) => (
                  <li
                    key={index}
                    className={
                      dos
                        ? "inline-flex items-center gap-1 rounded-full bg-secondary px-2.5 py-0.5 text-xs text-secondary-foreground"
                        : "inline-flex items-center gap-1 rounded-full border border-destructive px-2.5 py-0.5 text-xs text-destructive"
                    }
                  >
                    {entry}
                    <button
                      type="button"
                      aria-label={`Remove "${entry}" from ${listName}`}
                      className="rounded-full hover:opacity-70"
                      onClick={() => edit({ style: removeGuideline(copies.style, list, index) })}
                    >
                      <X className="h-3 w-3" aria-hidden="true" />
                    </button>
                  </li>
                ))}
              </ul>
            ) : null}
          </>
        )}
      </Field>
    );
  };

  return (
    <div className="mx-auto flex w-full max-w-4xl flex-col gap-6 p-6" data-testid="idea-tab">
      <Card title="Story Concept" description="Define the core idea. This guides AI outline and chapter generation.">
        <div className="flex flex-col gap-4">
          <Field label="Project Title">
            {(id) => <Input id={id} value={copies.title} onChange={(event) => edit({ title: event.target.value })} />}
          </Field>
          <Field label="Story Idea">
            {(id) => (
              <Textarea
                id={id}
                rows={6}
                cols={70}
                value={copies.idea}
                placeholder="Describe your story concept, premise, and key elements..."
                onChange={(event) => edit({ idea: event.target.value })}
              />
            )}
          </Field>
          {suggestions.length > 0 ? (
            <div className="rounded-lg border border-dashed p-4" data-testid="idea-suggestions">
              <h3 className="flex items-center gap-2 text-sm font-semibold">
                <Sparkles className="h-4 w-4" aria-hidden="true" />
                AI Suggestions
              </h3>
              <p className="mb-3 text-xs text-muted-foreground">Click a suggestion to use it as your story idea.</p>
              <div className="flex flex-col gap-2">
                {suggestions.map((suggestion, index) => (
                  <button
                    key={index}
                    type="button"
                    className="w-full rounded-md border p-3 text-left text-sm hover:bg-accent"
                    onClick={() => {
                      edit({ idea: suggestion.description });
                      setSuggestions([]);
                    }}
                  >
                    <span className="block font-medium">{suggestion.title}</span>
                    <span className="block text-xs text-muted-foreground">{suggestion.hook}</span>
                    <span className="mt-1 block text-xs">{suggestion.description}</span>
                  </button>
                ))}
              </div>
            </div>
          ) : null}
        </div>
      </Card>

      <Card title="Style Sheet" description="Configure the narrative voice and writing style for AI generation.">
        <div className="flex flex-col gap-4">
          <div className="grid gap-4 sm:grid-cols-3">
            <Field label="Narrative Voice">
              {(id) => (
                <Select id={id} value={styleText(copies.style.pov)} onChange={(event) => setStyle("pov", event.target.value)}>
                  {POV_OPTIONS.map(([value, label]) => (
                    <option key={value} value={value}>
                      {label}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
            <Field label="Tense">
              {(id) => (
                <Select id={id} value={styleText(copies.style.tense)} onChange={(event) => setStyle("tense", event.target.value)}>
                  {TENSE_OPTIONS.map(([value, label]) => (
                    <option key={value} value={value}>
                      {label}
                    </option>
                  ))}
                </Select>
              )}
            </Field>
            <Field label="Genre">
              {(id) => (
                <Input id={id} value={styleText(copies.style.genre)} placeholder="e.g., Fantasy" onChange={(event) => setStyle("genre", event.target.value)} />
              )}
            </Field>
          </div>
          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Tone">
              {(id) => (
                <Input id={id} value={styleText(copies.style.tone)} placeholder="e.g., Dark, whimsical" onChange={(event) => setStyle("tone", event.target.value)} />
              )}
            </Field>
            <Field label="Target Audience">
              {(id) => (
                <Input
                  id={id}
                  value={styleText(copies.style.audience)}
                  placeholder="e.g., Young Adult"
                  onChange={(event) => setStyle("audience", event.target.value)}
                />
              )}
            </Field>
          </div>
          {guidelineEditor("dos")}
          {guidelineEditor("donts")}
        </div>
      </Card>

      <VoiceProfileCard projectId={projectId} style={copies.style} />

      <Card
        title={
          <>
            <BookMarked className="h-4 w-4" aria-hidden="true" />
            Book Details
          </>
        }
        description="Optional metadata used in EPUB export. Leave blank if not publishing yet."
      >
        <div className="flex flex-col gap-4">
          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Author Name">
              {(id) => <Input id={id} value={copies.author} placeholder="e.g., Jane Doe" onChange={(event) => edit({ author: event.target.value })} />}
            </Field>
            <Field label="Publisher">
              {(id) => (
                <Input id={id} value={copies.publisher} placeholder="e.g., Self-published" onChange={(event) => edit({ publisher: event.target.value })} />
              )}
            </Field>
          </div>
          <Field label="Front Matter">
            {(id) => (
              <Textarea
                id={id}
                rows={4}
                value={copies.frontMatter}
                placeholder="Dedication, foreword, epigraph, or other text to appear before the first chapter..."
                onChange={(event) => edit({ frontMatter: event.target.value })}
              />
            )}
          </Field>
          <Field label="Acknowledgements">
            {(id) => (
              <Textarea
                id={id}
                rows={4}
                value={copies.acknowledgements}
                placeholder="Optional acknowledgements to appear at the end of the book..."
                onChange={(event) => edit({ acknowledgements: event.target.value })}
              />
            )}
          </Field>
        </div>
      </Card>

      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={() => void suggest()} disabled={suggesting}>
          {suggesting ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Sparkles className="h-4 w-4" aria-hidden="true" />}
          {suggesting ? "Suggesting..." : "AI Suggest Ideas"}
        </Button>
        <Button onClick={() => void saveAll()} disabled={saving}>
          <Save className="h-4 w-4" aria-hidden="true" />
          {saving ? "Saving..." : "Save All Changes"}
        </Button>
      </div>
    </div>
  );
}
