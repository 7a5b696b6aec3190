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
          Both imports cut the manuscript into chapters at their headings: &quot;Chapter&quot; and &quot;Part&quot;
          lines, numbered headings such as &quot;12&quot; or &quot;IV. The Storm&quot;, prologues and epilogues,
          Markdown headings and the headings of a Word document. Scene breaks such as &quot;***&quot; divide a chapter
          into scenes.
        </p>
        <p>
          The full import also lets the AI read excerpts of the chapters and propose the title, the story idea, genre,
          tone, point of view, tense and themes, an outline, character profiles, relationships between characters,
          world-building elements, consistency items and timeline events. You see what will be created before you
          import.
        </p>
        <p>
          The basic import needs no AI: tick &quot;Basic import — chapters only (no AI)&quot; on the upload screen. It
          fills the binder with the chapters and takes the title from the file name.
        </p>
        <p className="text-muted-foreground">The full import needs a running AI provider.</p>
      </GuideCard>

      <GuideCard title="Scrivener Project Import" icon={FolderOpen} badge={<Pill kind="quiet">No AI needed</Pill>}>
        <p>
          Click &quot;Import Scrivener Project (.scriv)&quot; and choose the <Code>.scriv</Code> project folder. The
          binder keeps its shape: a folder of folders becomes a part, a folder of texts a chapter with its texts as
          scenes, and a text on its own a chapter. Character sheets become character profiles, places become
          world-building locations, the binder&apos;s folders become the acts of the outline with your synopses as scene
          summaries, and the front matter comes along. The project then opens with the &quot;Welcome to
          Tallowind&quot; dialog.
        </p>
      </GuideCard>

      <GuideCard title="JSON Project Import" icon={Upload} badge={<Pill kind="quiet">No AI needed</Pill>}>
        <p>
          Restore a JSON backup made in the Exports tab as a new project: its story idea, style sheet, book details and
          outline, the binder with your text, the characters and their relationships, world-building, consistency
          items, timeline events and story compass.
        </p>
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
