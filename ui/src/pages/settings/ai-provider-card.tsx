// The AI Provider card: which local model server, where it listens and which model to use, what
// was detected about that model, how long to wait for it and the two sampling overrides.
import { RefreshCw } from "lucide-react";
import { DEFAULT_PROVIDER_MODEL, DEFAULT_PROVIDER_URL, normalizeProviderId, providerDisplayName, type ModelProfile } from "../../ai";
import { Button } from "../../components/ui/button";
import { Input, Label, Select } from "../../components/ui/input";
import { modelCountText, profileLines, rangeText, TEMPERATURE_RANGE, TOP_P_RANGE } from "./settings-form";
import { SettingsCard } from "./settings-layout";
import type { SettingsPageState } from "./use-settings-page";

const PROVIDER_HELP = {
  ollama: "Ollama — default port 11434. Uses the /api/chat endpoint.",
  lmstudio:
    "LM Studio — default port 1234. Uses the OpenAI-compatible /v1/chat/completions endpoint. Make sure the LM Studio server is running.",
} as const;

const TIMEOUT_OPTIONS: Array<[number, string]> = [
  [0, "Auto (based on model size)"],
  [120, "2 minutes"],
  [300, "5 minutes"],
  [600, "10 minutes"],
  [900, "15 minutes"],
  [1800, "30 minutes"],
];

const TIMEOUT_HELP =
  'How long to wait for the AI to respond before timing out. Increase this if you use thinking models (like Gemma 4) that need extra time before generating output. "Auto" scales the timeout based on the detected model size.';

const SAMPLING_HELP =
  "Global overrides for AI generation. Per-feature defaults still take priority where they're set explicitly (e.g. creative drafting stays at higher temperature). Leave both blank to use the model's recommended values.";

const help = "text-xs leading-relaxed text-muted-foreground";

function ModelProfileBox({ profile }: { profile: ModelProfile }) {
  const [detected, ...details] = profileLines(profile);
  return (
    <div className="flex flex-col gap-1 rounded-lg bg-muted/60 px-4 py-3 text-xs text-muted-foreground" data-testid="model-profile">
      <p className="text-sm font-medium text-foreground">{detected}</p>
      {details.map((line) => (
        <p key={line}>{line}</p>
      ))}
    </div>
  );
}

export function AiProviderCard({ state }: { state: SettingsPageState }) {
  const { form, update, models, status, profile } = state;
  const name = providerDisplayName(form.provider);
  const modelPlaceholder = DEFAULT_PROVIDER_MODEL[form.provider] || "model-name";
  return (
    <SettingsCard
      title="AI Provider"
      description="Configure your local AI runtime for writing assistance. Tallowind works with Ollama and LM Studio — pick whichever you already have installed. No API keys needed — everything runs locally on your machine."
    >
      <div className="flex flex-col gap-2">
        <Label htmlFor="settings-provider">Provider</Label>
        <Select
          id="settings-provider"
          value={form.provider}
          onChange={(event) => state.changeProvider(normalizeProviderId(event.target.value))}
        >
          <option value="ollama">Ollama</option>
          <option value="lmstudio">LM Studio</option>
        </Select>
        <p className={help}>{PROVIDER_HELP[form.provider]}</p>
      </div>

      <div className="flex flex-col gap-2">
        <Label htmlFor="settings-address">{`${name} URL`}</Label>
        <div className="flex gap-2">
          <Input
            id="settings-address"
            value={form.address}
            placeholder={DEFAULT_PROVIDER_URL[form.provider]}
            onChange={(event) => update({ address: event.target.value })}
          />
          <Button variant="outline" onClick={state.testConnection}>
            <RefreshCw className="h-4 w-4" aria-hidden="true" />
            Test
          </Button>
        </div>
        {status === "connected" ? (
          <p className="text-xs font-medium text-success" role="status">{`Connected to ${name}`}</p>
        ) : status === "error" ? (
          <p className="text-xs font-medium text-destructive" role="status">
            {`Could not connect. Make sure ${name} is running.`}
          </p>
        ) : null}
      </div>

      <div className="flex flex-col gap-2">
        <Label htmlFor="settings-model">Default Model</Label>
        {models.length > 0 ? (
          <Select
            id="settings-model"
            aria-label="Default Model"
            value={models.includes(form.model) ? form.model : ""}
            onChange={(event) => update({ model: event.target.value })}
          >
            <option value="" disabled hidden>
              Select a model...
            </option>
            {models.map((model) => (
              <option key={model} value={model}>
                {model}
              </option>
            ))}
          </Select>
        ) : (
          <Input
            id="settings-model"
            aria-label="Default Model"
            value={form.model}
            placeholder={modelPlaceholder}
            onChange={(event) => update({ model: event.target.value })}
          />
        )}
        <p className={help}>
          {models.length > 0 ? modelCountText(models.length) : `Connect to ${name} to see available models`}
        </p>
      </div>

      {profile ? <ModelProfileBox profile={profile} /> : null}

      <div className="flex flex-col gap-2">
        <Label htmlFor="settings-timeout">Response Timeout</Label>
        <Select
          id="settings-timeout"
          aria-label="Response Timeout"
          value={String(form.timeoutSeconds)}
          onChange={(event) => update({ timeoutSeconds: Number(event.target.value) })}
        >
          {TIMEOUT_OPTIONS.map(([seconds, label]) => (
            <option key={seconds} value={String(seconds)}>
              {label}
            </option>
          ))}
        </Select>
        <p className={help}>{TIMEOUT_HELP}</p>
      </div>

      <div className="flex flex-col gap-3 border-t pt-5">
        <div className="flex flex-col gap-1">
          <h3 className="text-sm font-medium">Advanced sampling (optional)</h3>
          <p className={help}>{SAMPLING_HELP}</p>
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          <div className="flex flex-col gap-2">
            <Label htmlFor="settings-temperature">Temperature</Label>
            <Input
              id="settings-temperature"
              type="number"
              inputMode="decimal"
              min={TEMPERATURE_RANGE.min}
              max={TEMPERATURE_RANGE.max}
              step={0.1}
              placeholder="Auto"
              value={form.temperatureText}
              onChange={(event) => update({ temperatureText: event.target.value })}
            />
            <p className={help}>{`${rangeText(TEMPERATURE_RANGE)}. Lower = more focused, higher = more creative.`}</p>
          </div>
          <div className="flex flex-col gap-2">
            <Label htmlFor="settings-top-p">Top P</Label>
            <Input
              id="settings-top-p"
              type="number"
              inputMode="decimal"
              min={TOP_P_RANGE.min}
              max={TOP_P_RANGE.max}
              step={0.05}
              placeholder="Auto"
              value={form.topPText}
              onChange={(event) => update({ topPText: event.target.value })}
            />
            <p className={help}>{`${rangeText(TOP_P_RANGE)}. Restricts to top-probability tokens. 0.9 is a common default.`}</p>
          </div>
        </div>
      </div>
    </SettingsCard>
  );
}
