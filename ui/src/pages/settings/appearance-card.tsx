// The Appearance card: window mode, interface text size, editor font with the writer's own fonts,
// typewriter scroll and the daily word goal.
import { AlignCenter, Monitor, Target, Trash2, Type, Upload } from "lucide-react";
import { Button } from "../../components/ui/button";
import { Input, Select } from "../../components/ui/input";
import { cssQuotedFamily, customFontFamily, customFontValue } from "../../lib/appearance/custom-fonts";
import { EDITOR_FONTS } from "../../lib/appearance/editor-fonts";
import { isAutoUiFontSize, UI_FONT_SIZE_MAX, UI_FONT_SIZE_MIN } from "../../lib/appearance/ui-font-size";
import { parseDailyGoal, uiFontSizeLabel } from "./settings-form";
import { SettingRow, SettingsCard } from "./settings-layout";
import type { SettingsPageState } from "./use-settings-page";

export function AppearanceCard({ state }: { state: SettingsPageState }) {
  const { form, update, uiFontSize, fonts, importing } = state;
  const auto = isAutoUiFontSize(uiFontSize);
  return (
    <SettingsCard title="Appearance" icon={Monitor} description="Window behavior and UI scaling preferences.">
      <SettingRow
        label="Window Mode on Launch"
        htmlFor="settings-window-mode"
        help="Choose whether the app opens maximized or in a standard window."
      >
        <Select
          id="settings-window-mode"
          aria-label="Window Mode on Launch"
          className="w-44"
          value={form.startMaximized ? "maximized" : "windowed"}
          onChange={(event) => update({ startMaximized: event.target.value === "maximized" })}
        >
          <option value="maximized">Maximized</option>
          <option value="windowed">Windowed</option>
        </Select>
      </SettingRow>

      <SettingRow
        label="UI Font Size"
        icon={Type}
        help="Scales the entire interface. Auto grows it with the window; use - and + to fix a size instead."
      >
        <Button
          variant={auto ? "primary" : "outline"}
          size="sm"
          aria-pressed={auto}
          onClick={state.autoUiFontSize}
        >
          Auto
        </Button>
        <Button
          variant="outline"
          size="sm"
          aria-label="Smaller interface text"
          disabled={!auto && uiFontSize <= UI_FONT_SIZE_MIN}
          onClick={() => state.stepUiFontSize(-1)}
        >
          -
        </Button>
        <span className="w-12 text-center text-sm tabular-nums" aria-live="polite" data-testid="ui-font-size">
          {uiFontSizeLabel(uiFontSize)}
          <span className="sr-only"> interface text size</span>
        </span>
        <Button
          variant="outline"
          size="sm"
          aria-label="Larger interface text"
          disabled={!auto && uiFontSize >= UI_FONT_SIZE_MAX}
          onClick={() => state.stepUiFontSize(1)}
        >
          +
        </Button>
      </SettingRow>

      <SettingRow
        label="Editor Font"
        icon={Type}
        htmlFor="settings-editor-font"
        help="Font used in the writing editor. Import your own .ttf, .otf, or .woff2 files below."
      >
        <Select
          id="settings-editor-font"
          aria-label="Editor Font"
          className="w-52"
          value={form.editorFont}
          onChange={(event) => state.changeEditorFont(event.target.value)}
        >
          {EDITOR_FONTS.map((font) => (
            <option key={font.key} value={font.key}>
              {font.label}
            </option>
          ))}
          {fonts.length > 0 ? (
            <optgroup label="Custom Fonts">
              {fonts.map((font) => (
                <option key={font.fileName} value={customFontValue(font)}>
                  {font.familyName}
                </option>
              ))}
            </optgroup>
          ) : null}
        </Select>
        <Button
          variant="outline"
          size="icon"
          title="Import a font file"
          aria-label="Import a font file"
          disabled={importing}
          onClick={state.importFont}
        >
          <Upload className="h-4 w-4" aria-hidden="true" />
        </Button>
      </SettingRow>

      {fonts.length > 0 ? (
        <div className="-mt-2 flex flex-wrap items-center gap-2" data-testid="imported-fonts">
          <span className="text-xs text-muted-foreground">Imported fonts:</span>
          {fonts.map((font) => (
            <span
              key={font.fileName}
              data-testid="font-chip"
              className="inline-flex items-center gap-1 rounded-full border bg-muted/50 py-0.5 pr-1 pl-3 text-sm"
            >
              <span style={{ fontFamily: `${cssQuotedFamily(customFontFamily(font))}, serif` }}>{font.familyName}</span>
              <button
                type="button"
                title={`Remove ${font.familyName}`}
                aria-label={`Remove ${font.familyName}`}
                className="rounded-full p-1 text-muted-foreground transition-colors hover:bg-destructive/10 hover:text-destructive focus-visible:ring-2 focus-visible:ring-ring focus-visible:outline-none"
                onClick={() => state.removeFont(font)}
              >
                <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
              </button>
            </span>
          ))}
        </div>
      ) : null}

      <SettingRow
        label="Typewriter Scroll"
        icon={AlignCenter}
        htmlFor="settings-typewriter"
        help="Keeps the cursor line centered on screen while typing, like a typewriter carriage."
      >
        <Select
          id="settings-typewriter"
          aria-label="Typewriter Scroll"
          className="w-44"
          value={form.typewriter ? "on" : "off"}
          onChange={(event) => update({ typewriter: event.target.value === "on" })}
        >
          <option value="off">Off</option>
          <option value="on">On</option>
        </Select>
      </SettingRow>

      <SettingRow
        label="Daily Word Goal"
        icon={Target}
        htmlFor="settings-daily-goal"
        help="Set a daily writing target. Progress is shown in the Sessions tab. Set to 0 to disable."
      >
        <Input
          id="settings-daily-goal"
          aria-label="Daily Word Goal"
          type="number"
          min={0}
          max={50000}
          step={100}
          className="w-28"
          value={form.dailyGoal}
          onChange={(event) => update({ dailyGoal: parseDailyGoal(event.target.value) })}
        />
        <span className="text-sm text-muted-foreground">words</span>
      </SettingRow>
    </SettingsCard>
  );
}
