import type { ReactNode } from "react";
import { Entry } from "../guide-section";
import {
  EDITOR_FONT_NAMES,
  LM_STUDIO_DEFAULT_URL,
  listText,
  OLLAMA_DEFAULT_URL,
  TEMPERATURE_RANGE_TEXT,
  TOP_P_RANGE_TEXT,
  UI_FONT_SIZE_RANGE,
} from "../guide-facts";

function Group({ caption, children }: { caption: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-2">
      <h3 className="font-medium">{caption}</h3>
      <div className="flex flex-col gap-2 text-sm leading-relaxed text-muted-foreground">{children}</div>
    </div>
  );
}

export function SettingsSection() {
  return (
    <div className="flex flex-col gap-6">
      <Group caption="Appearance">
        <Entry name="Window Mode">Open Tallowind maximized or in a window.</Entry>
        <Entry name="UI Font Size">
          {`Scales the whole interface. Auto grows it with the window; the - and + buttons fix a size within ${UI_FONT_SIZE_RANGE}.`}
        </Entry>
        <Entry name="Editor Font">
          {`The font of the writing editor: the built-in ${listText(EDITOR_FONT_NAMES)}, or a font file of your own, imported with the button beside the list. Imported fonts appear in the list's "Custom Fonts" group and stay there; remove one with its chip under the list.`}
        </Entry>
        <Entry name="Typewriter Scroll">Keeps the line you are writing in the middle of the screen.</Entry>
        <Entry name="Daily Word Goal">Your target for a day, followed in the Sessions tab; 0 turns it off.</Entry>
      </Group>
      <Group caption="AI Provider">
        <Entry name="Provider">Ollama or LM Studio.</Entry>
        <Entry name="Provider URL">
          {`Where the provider listens on this computer; the field is named after the provider. The defaults are ${OLLAMA_DEFAULT_URL} for Ollama and ${LM_STUDIO_DEFAULT_URL} for LM Studio.`}
        </Entry>
        <Entry name="Test">Checks the connection and lists the models the provider has.</Entry>
        <Entry name="Default Model">Chosen from the models installed in the provider.</Entry>
        <Entry name="Model Profile">
          Under the model list: the detected size and tier of the model, with its word targets, chat history depth and
          context budget. For LM Studio models the size is estimated from the model&apos;s name.
        </Entry>
        <Entry name="Response Timeout">How long to wait for an answer; &quot;Auto&quot; follows the model&apos;s size.</Entry>
        <Entry name="Advanced sampling">
          {`Optional Temperature (${TEMPERATURE_RANGE_TEXT}) and Top P (${TOP_P_RANGE_TEXT}); leave them blank for "Auto". A feature that sets its own value keeps it.`}
        </Entry>
      </Group>
      <Group caption="Other">
        <Entry name="Auto-Updates">
          Tallowind checks for a new version when it starts and offers it in a dialog that downloads and installs it in
          one click.
        </Entry>
        <Entry name="Move to Another Computer">
          Export everything to one file and import it on another computer; see{" "}
          <a href="#move-computer" className="text-primary underline-offset-4 hover:underline">
            Moving to Another Computer
          </a>
          .
        </Entry>
      </Group>
    </div>
  );
}
