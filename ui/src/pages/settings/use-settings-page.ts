// The settings page's state and what its controls do: load and Discard, Save, the connection test
// and provider switch, the interface size (applied at once, saved a moment later on its own) and
// importing and removing custom fonts.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  clearModelProfileCache,
  createProvider,
  getModelProfile,
  resetAiCaches,
  stripTrailingSlashes,
  type HealthResult,
  type ModelProfile,
  type ProviderId,
} from "../../ai";
import { callOrReport, reportFailure } from "../../components/call-or-report";
import { notify } from "../../components/notifications";
import { callCommand } from "../../core/commands";
import { getVersion } from "../../core/frame/app-version";
import { openFileDialog } from "../../core/frame/dialog";
import type { CustomFont } from "../../core/records/custom-fonts";
import { setCachedSettings } from "../../core/settings-cache";
import { customFontValue, loadCustomFonts } from "../../lib/appearance/custom-fonts";
import { applyUiFontSize, currentUiFontSize, UI_FONT_SIZE_AUTO } from "../../lib/appearance/ui-font-size";
import { applyEditorFont } from "./apply-editor-font";
import {
  formFromSettings,
  hasUnsavedChanges,
  INITIAL_FORM,
  settingsUpdates,
  snapshotOf,
  steppedUiFontSize,
  switchProvider,
  type SettingsForm,
} from "./settings-form";

export type ConnectionStatus = "untested" | "connected" | "error";

/** How long after the last size change the size is stored. */
export const UI_FONT_SIZE_SAVE_DELAY_MS = 250;

const FONT_FILTER = { name: "Font Files", extensions: ["ttf", "otf", "woff2", "woff"] };

/** A server check at an address as typed (trailing slashes dropped); never rejects. */
async function checkServer(provider: ProviderId, address: string): Promise<HealthResult> {
  try {
    return await createProvider({ id: provider, url: stripTrailingSlashes(address), model: "" }).checkHealth();
  } catch {
    return { ok: false, models: [] };
  }
}

/** The profile of the configured model, asked afresh; null when it cannot be made. */
async function freshProfile(): Promise<ModelProfile | null> {
  clearModelProfileCache();
  try {
    return await getModelProfile();
  } catch {
    return null;
  }
}

// A size save still due when the page is left goes out all the same.
let pendingSizeSave: number | undefined;

function scheduleSizeSave(size: number): void {
  window.clearTimeout(pendingSizeSave);
  pendingSizeSave = window.setTimeout(() => {
    pendingSizeSave = undefined;
    const report = { failure: "Failed to save interface size", notice: "Couldn't save the interface size" };
    void callOrReport("update_settings", { updates: { uiFontSize: size } }, report).then((outcome) => {
      if (outcome.ok) setCachedSettings(outcome.answer);
    });
  }, UI_FONT_SIZE_SAVE_DELAY_MS);
}

export function useSettingsPage() {
  const [loading, setLoading] = useState(true);
  const [saving, setSaving] = useState(false);
  const [importing, setImporting] = useState(false);
  const [form, setForm] = useState<SettingsForm>(INITIAL_FORM);
  const [uiFontSize, setUiFontSize] = useState(UI_FONT_SIZE_AUTO);
  const [models, setModels] = useState<string[]>([]);
  const [status, setStatus] = useState<ConnectionStatus>("untested");
  const [profile, setProfile] = useState<ModelProfile | null>(null);
  const [fonts, setFonts] = useState<CustomFont[]>([]);
  const [version, setVersion] = useState("...");
  const [snapshot, setSnapshot] = useState<string | null>(null);
  // Only the latest server check may set the model list: an earlier one can end later.
  const checkId = useRef(0);

  const runCheck = useCallback(async (provider: ProviderId, address: string) => {
    const id = ++checkId.current;
    const health = await checkServer(provider, address);
    return id === checkId.current ? health : null;
  }, []);

  const load = useCallback(async () => {
    try {
      const answer = await callOrReport("get_settings", {}, { failure: "Failed to load settings" });
      if (!answer.ok) return;
      const settings = answer.answer;
      const loaded = formFromSettings(settings);
      setForm(loaded);
      setSnapshot(snapshotOf(loaded));
      setUiFontSize(settings.uiFontSize);
      applyUiFontSize(settings.uiFontSize);

      const health = await runCheck(loaded.provider, settings.ollamaUrl);
      if (health) setModels(health.ok ? health.models : []);
      setProfile(await freshProfile());
      const list = await loadCustomFonts();
      setFonts(list);
      applyEditorFont(settings.editorFont || "serif", list);
    } finally {
      setLoading(false);
    }
  }, [runCheck]);

  useEffect(() => {
    void load();
    getVersion().then(setVersion, () => undefined);
  }, [load]);

  const update = useCallback((changes: Partial<SettingsForm>) => setForm((current) => ({ ...current, ...changes })), []);

  const changeProvider = async (provider: ProviderId) => {
    const next = switchProvider(form, provider);
    setForm(next);
    setModels([]);
    setStatus("untested");
    const health = await runCheck(next.provider, next.address);
    if (health?.ok) setModels(health.models);
  };

  const testConnection = async () => {
    setStatus("untested");
    const health = await runCheck(form.provider, form.address);
    if (!health) return;
    if (health.ok) {
      setModels(health.models);
      setStatus("connected");
    } else {
      setStatus("error");
    }
  };

  const changeUiFontSize = (size: number) => {
    setUiFontSize(size);
    applyUiFontSize(size);
    scheduleSizeSave(size);
  };
  const stepUiFontSize = (step: 1 | -1) => changeUiFontSize(steppedUiFontSize(uiFontSize, step, currentUiFontSize()));
  const autoUiFontSize = () => changeUiFontSize(UI_FONT_SIZE_AUTO);

  const changeEditorFont = (value: string) => {
    update({ editorFont: value });
    applyEditorFont(value, fonts);
  };

  const importFont = async () => {
    setImporting(true);
    try {
      const path = await openFileDialog({ title: "Import Font", filters: [FONT_FILTER] });
      if (!path) return;
      const familyName = await callCommand("import_font", { sourcePath: path });
      notify.success(`Imported "${familyName}"`);
      const list = await loadCustomFonts();
      setFonts(list);
      const imported = list.find((font) => font.familyName === familyName);
      if (imported) {
        const value = customFontValue(imported);
        update({ editorFont: value });
        applyEditorFont(value, list);
      }
    } catch (error) {
      reportFailure(error, { failure: "Font import failed", withReason: true, logged: false });
    } finally {
      setImporting(false);
    }
  };

  const removeFont = async (font: CustomFont) => {
    if (!window.confirm(`Remove "${font.familyName}" from your custom fonts?`)) return;
    try {
      await callCommand("delete_custom_font", { fileName: font.fileName });
      if (form.editorFont === customFontValue(font)) {
        update({ editorFont: "serif" });
        applyEditorFont("serif");
      }
      setFonts(await loadCustomFonts());
      notify.success(`Removed "${font.familyName}"`);
    } catch (error) {
      reportFailure(error, { failure: "Failed to remove font", withReason: true, logged: false });
    }
  };

  const save = async () => {
    setSaving(true);
    const saved = form;
    const answer = await callOrReport(
      "update_settings",
      { updates: settingsUpdates(saved, uiFontSize) },
      { failure: "Failed to save settings" },
    );
    if (answer.ok) {
      // Stored, then forgotten together with the model profiles: the next reader of either asks
      // the core again and meets the saved values.
      setCachedSettings(answer.answer);
      resetAiCaches();
      applyUiFontSize(answer.answer.uiFontSize);
      applyEditorFont(answer.answer.editorFont || "serif", fonts);
      void freshProfile().then(setProfile);
      setSnapshot(snapshotOf(saved));
      notify.success("Settings saved");
    }
    setSaving(false);
  };

  return {
    loading,
    saving,
    importing,
    form,
    update,
    uiFontSize,
    models,
    status,
    profile,
    fonts,
    version,
    unsaved: hasUnsavedChanges(snapshot, form),
    discard: () => void load(),
    save: () => void save(),
    changeProvider: (provider: ProviderId) => void changeProvider(provider),
    testConnection: () => void testConnection(),
    stepUiFontSize,
    autoUiFontSize,
    changeEditorFont,
    importFont: () => void importFont(),
    removeFont: (font: CustomFont) => void removeFont(font),
  };
}

export type SettingsPageState = ReturnType<typeof useSettingsPage>;
