// The Compass tab: the story's guiding principles (theme, central conflict, world rules and the
// main characters' goals), saved with "Save Compass", and the project's colour-coded themes.
import { Compass, Globe, Loader2, Plus, Save, Swords, Target, X } from "lucide-react";
import { useState, type KeyboardEvent, type ReactNode } from "react";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import { Input, Textarea } from "../../../components/ui/input";
import type { WorkspaceTabProps } from "../tab-props";
import { addWorldRule, removeCharacterGoal, setCharacterGoal } from "./compass-form";
import { ThemesCard } from "./themes-card";
import { useCompass } from "./use-compass";

const onEnter = (action: () => void) => (event: KeyboardEvent) => {
  if (event.key === "Enter") {
    event.preventDefault();
    action();
  }
};

const heading = (icon: ReactNode, text: string) => (
  <>
    {icon}
    {text}
  </>
);

export function CompassTab({ projectId }: Pick<WorkspaceTabProps, "projectId">) {
  const { form, status, saving, edit, save, retry } = useCompass(projectId);
  const [newRule, setNewRule] = useState("");
  const [goalName, setGoalName] = useState("");
  const [goalText, setGoalText] = useState("");
  // Half-typed entries belong to the book they were typed for.
  const [shownFor, setShownFor] = useState(projectId);
  if (shownFor !== projectId) {
    setShownFor(projectId);
    setNewRule("");
    setGoalName("");
    setGoalText("");
  }

  const addRule = () => {
    const rules = addWorldRule(form.worldRules, newRule);
    if (!rules) return;
    edit(() => ({ worldRules: rules }));
    setNewRule("");
  };

  const addGoal = () => {
    const goals = setCharacterGoal(form.characterGoals, goalName, goalText);
    if (!goals) return;
    edit(() => ({ characterGoals: goals }));
    setGoalName("");
    setGoalText("");
  };

  if (status === "loading") {
    return (
      <div className="p-6 text-sm text-muted-foreground" data-testid="compass-tab">
        Loading...
      </div>
    );
  }

  if (status === "failed") {
    return (
      <div className="mx-auto flex w-full max-w-4xl flex-col items-start gap-3 p-6" data-testid="compass-tab">
        <p className="text-sm text-muted-foreground">Failed to load compass</p>
        <Button variant="outline" onClick={retry}>
          Try again
        </Button>
      </div>
    );
  }

  return (
    <div className="mx-auto flex w-full max-w-4xl flex-col gap-6 p-6" data-testid="compass-tab">
      <div>
        <h2 className="flex items-center gap-2 text-xl font-semibold">
          <Compass className="h-5 w-5 text-primary" aria-hidden="true" />
          Story Compass
        </h2>
        <p className="mt-1 text-sm text-muted-foreground">Define the guiding principles of your narrative to keep your story on course.</p>
      </div>

      <Card title={heading(<Target className="h-4 w-4 text-primary" aria-hidden="true" />, "Theme")} description="The central theme or message of your story.">
        <Textarea
          aria-label="Theme"
          rows={2}
          value={form.theme}
          placeholder="e.g., The corrupting nature of absolute power..."
          onChange={(e) => {
            const theme = e.target.value;
            edit(() => ({ theme }));
          }}
        />
      </Card>

      <Card
        title={heading(<Swords className="h-4 w-4 text-primary" aria-hidden="true" />, "Central Conflict")}
        description="The primary conflict driving your narrative forward."
      >
        <Textarea
          aria-label="Central conflict"
          rows={3}
          value={form.centralConflict}
          placeholder="e.g., Protagonist must choose between saving their kingdom or their family..."
          onChange={(e) => {
            const centralConflict = e.target.value;
            edit(() => ({ centralConflict }));
          }}
        />
      </Card>

      <Card
        title={heading(<Globe className="h-4 w-4 text-primary" aria-hidden="true" />, "World Rules")}
        description="Fundamental rules of your story's world that must be consistently followed."
      >
        <div className="flex flex-col gap-3">
          <div className="flex gap-2">
            <Input aria-label="New world rule" value={newRule} placeholder="e.g., Magic always has a physical cost..." onChange={(e) => setNewRule(e.target.value)} onKeyDown={onEnter(addRule)} />
            <Button variant="outline" size="icon" aria-label="Add world rule" onClick={addRule}>
              <Plus className="h-4 w-4" aria-hidden="true" />
            </Button>
          </div>
          {form.worldRules.length > 0 ? (
            <ul className="flex flex-col gap-1.5" aria-label="World rules">
              {form.worldRules.map((rule, index) => (
                <li key={index} className="flex items-start gap-2 rounded-md bg-muted/60 px-3 py-2 text-sm">
                  <span dir="auto" className="min-w-0 flex-1 [overflow-wrap:anywhere]">
                    {rule}
                  </span>
                  <button
                    type="button"
                    aria-label="Remove rule"
                    className="rounded text-muted-foreground hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
                    onClick={() => edit((old) => ({ worldRules: old.worldRules.filter((_, i) => i !== index) }))}
                  >
                    <X className="h-4 w-4" aria-hidden="true" />
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
        </div>
      </Card>

      <Card
        title={heading(<Target className="h-4 w-4 text-primary" aria-hidden="true" />, "Character Goals")}
        description="Key goals for your main characters that drive the story."
      >
        <div className="flex flex-col gap-3">
          <div className="flex flex-col gap-2 sm:flex-row">
            <Input aria-label="Character name for the new goal" className="sm:w-48" value={goalName} placeholder="Character name" onChange={(e) => setGoalName(e.target.value)} />
            <Input aria-label="Their primary goal" value={goalText} placeholder="Their primary goal..." onChange={(e) => setGoalText(e.target.value)} onKeyDown={onEnter(addGoal)} />
            <Button variant="outline" size="icon" className="shrink-0" aria-label="Add character goal" onClick={addGoal}>
              <Plus className="h-4 w-4" aria-hidden="true" />
            </Button>
          </div>
          {Object.keys(form.characterGoals).length > 0 ? (
            <ul className="flex flex-col gap-1.5" aria-label="Character goals">
              {Object.entries(form.characterGoals).map(([name, goal]) => (
                <li key={name} className="flex items-start gap-2 rounded-md bg-muted/60 px-3 py-2 text-sm">
                  <span dir="auto" className="shrink-0 rounded-md bg-primary/10 px-2 py-0.5 text-xs font-medium text-primary [overflow-wrap:anywhere]">
                    {name}
                  </span>
                  <span dir="auto" className="min-w-0 flex-1 [overflow-wrap:anywhere]">
                    {goal}
                  </span>
                  <button
                    type="button"
                    aria-label={`Remove goal for ${name}`}
                    className="rounded text-muted-foreground hover:text-foreground focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
                    onClick={() => edit((old) => ({ characterGoals: removeCharacterGoal(old.characterGoals, name) }))}
                  >
                    <X className="h-4 w-4" aria-hidden="true" />
                  </button>
                </li>
              ))}
            </ul>
          ) : null}
        </div>
      </Card>

      <ThemesCard key={projectId} projectId={projectId} />

      <Button className="self-start" disabled={saving} onClick={() => void save()}>
        {saving ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Save className="h-4 w-4" aria-hidden="true" />}
        {saving ? "Saving..." : "Save Compass"}
      </Button>
    </div>
  );
}
