// The route "/settings": the writer's preferences, edited on the page and stored together by Save
// (the interface size alone is stored a moment after each change).
import { Save } from "lucide-react";
import { Button } from "../../components/ui/button";
import { AiProviderCard } from "./ai-provider-card";
import { AppearanceCard } from "./appearance-card";
import { MoveCard } from "./move-card";
import { SettingsCard } from "./settings-layout";
import { useSettingsPage, type SettingsPageState } from "./use-settings-page";

function UnsavedBar({ state }: { state: SettingsPageState }) {
  return (
    <div
      role="region"
      aria-label="Unsaved settings"
      className="sticky bottom-4 z-10 flex flex-wrap items-center justify-between gap-3 rounded-xl border bg-card/95 px-5 py-3 shadow-lg backdrop-blur"
    >
      <p className="text-sm font-medium" aria-live="polite">
        You have unsaved changes.
      </p>
      <div className="flex gap-2">
        <Button variant="outline" disabled={state.saving} onClick={state.discard}>
          Discard
        </Button>
        <Button disabled={state.saving} onClick={state.save}>
          <Save className="h-4 w-4" aria-hidden="true" />
          {state.saving ? "Saving..." : "Save Settings"}
        </Button>
      </div>
    </div>
  );
}

export function SettingsPage() {
  const state = useSettingsPage();
  return (
    <div data-testid="settings-page" className="mx-auto flex w-full max-w-3xl flex-col gap-6 px-8 pt-10 pb-16">
      {state.loading ? (
        <div className="flex flex-col gap-6" data-testid="settings-loading">
          <div className="h-64 animate-pulse rounded-xl bg-muted" />
          <div className="h-80 animate-pulse rounded-xl bg-muted" />
        </div>
      ) : (
        <>
          <h1 className="font-serif text-3xl font-semibold tracking-tight">Settings</h1>
          <AppearanceCard state={state} />
          <AiProviderCard state={state} />
          <MoveCard />
          <SettingsCard title="About Tallowind Desktop">
            <p className="text-sm text-muted-foreground">
              {`Version ${state.version} — A desktop fiction writing platform with local AI integration.`}
            </p>
          </SettingsCard>
          {state.unsaved ? <UnsavedBar state={state} /> : null}
        </>
      )}
    </div>
  );
}
