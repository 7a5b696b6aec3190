import { Download, FolderOpen, Upload } from "lucide-react";
import { Code, Entry, GuideCard, Pill } from "../guide-section";
import { listText, MANUSCRIPT_PRESET_NAMES } from "../guide-facts";

export function ImportExport() {
  return (
    <div className="flex flex-col gap-4">
      <GuideCard title="Manuscript Import" icon={Upload} badge={<Pill kind="outlined">AI optional</Pill>}>
        <p>
          Import a manuscript from a <Code>.docx</Code>, <Code>.md</Code> or <Code>.txt</Code> file.
        </p>
        <p>
          The full import lets the AI read the manuscript: it finds the chapters with their text and extracts character
          profiles, world-building elements, consistency items, timeline events and relationships between characters.
        </p>
        <p>
          The basic import needs no AI: tick its checkbox on the upload screen. It finds chapter breaks by their headings,
          fills the binder and takes the title from the file name.
        </p>
        <p className="text-muted-foreground">The full import needs a running AI provider.</p>
      </GuideCard>

      <GuideCard title="Scrivener Project Import" icon={FolderOpen} badge={<Pill kind="quiet">No AI needed</Pill>}>
        <p>
          Choose a <Code>.scriv</Code> project folder. Binder folders become parts and texts become chapters, character
          sheets become character profiles, places become world-building locations, the binder tree becomes an outline,
          and the front matter comes along. The project then opens with the &quot;Welcome to Tallowind&quot; dialog.
        </p>
      </GuideCard>

      <GuideCard title="JSON Project Import" icon={Upload} badge={<Pill kind="quiet">No AI needed</Pill>}>
        <p>Restore a project from a JSON backup made in the Exports tab, with all of its data.</p>
      </GuideCard>

      <GuideCard title="Export Options" icon={Download}>
        <Entry name="Story Outline">as DOCX, PDF or TXT.</Entry>
        <Entry name="Manuscript">
          {`as DOCX, PDF, TXT or EPUB. The formatting presets ${listText(MANUSCRIPT_PRESET_NAMES)} shape the Word file.`}
        </Entry>
        <Entry name="Characters">as DOCX, PDF or TXT.</Entry>
        <Entry name="Full Backup">as JSON, the whole project.</Entry>
        <Entry name="EPUB">
          with a title page, a table of contents, act separators, and your front matter and acknowledgements.
        </Entry>
        <p className="text-xs text-muted-foreground">
          The book details of the Idea tab (author, publisher, front matter, acknowledgements) go into every export
          format.
        </p>
      </GuideCard>
    </div>
  );
}
