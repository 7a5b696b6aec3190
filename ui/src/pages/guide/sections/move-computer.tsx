import { Download, Info, Upload } from "lucide-react";
import { Bullets, Code, GuideCard, KeyCap, Steps } from "../guide-section";
import { MODIFIER, MOVE_FILE_ENDING } from "../guide-facts";

export function MoveComputer() {
  return (
    <div className="flex flex-col gap-4">
      <p className="text-sm text-muted-foreground">
        Move everything to a new computer in one file: every project, the version history of your chapters, your
        preferences and your custom fonts.
      </p>
      <GuideCard title="Step 1: On your old computer" icon={Download}>
        <Steps>
          <li>
            Open Settings: the gear icon in the sidebar, or <KeyCap>{`${MODIFIER}+,`}</KeyCap> on the dashboard or in a
            project.
          </li>
          <li>Under &quot;Move to Another Computer&quot;, click &quot;Export everything&quot;.</li>
          <li>
            Choose where to save the file. Its name ends in <Code>{MOVE_FILE_ENDING}</Code>.
          </li>
          <li>Copy the file somewhere the new computer can reach: a USB stick, a shared folder or cloud storage.</li>
        </Steps>
      </GuideCard>
      <GuideCard title="Step 2: On your new computer" icon={Upload}>
        <Steps>
          <li>Install Tallowind and open it.</li>
          <li>In Settings, under &quot;Move to Another Computer&quot;, choose &quot;Import from another computer&quot;.</li>
          <li>
            Select the <Code>{MOVE_FILE_ENDING}</Code> file.
          </li>
          <li>Check the summary and click &quot;Import and restart&quot;.</li>
          <li>Install Ollama or LM Studio and your models again, and pick the model in Settings.</li>
        </Steps>
      </GuideCard>
      <GuideCard title="Good to know" icon={Info}>
        <Bullets>
          <li>
            <strong className="font-semibold text-foreground">Keep writing on one computer.</strong> The two copies do not
            synchronise; changes made on the old computer after the export are not in the file.
          </li>
          <li>
            <strong className="font-semibold text-foreground">Already have projects on the new computer?</strong> The
            import replaces them (the button then reads &quot;Replace and restart&quot;). A safety copy of them stays in
            Tallowind&apos;s data folder.
          </li>
          <li>
            <strong className="font-semibold text-foreground">AI models aren&apos;t in the file.</strong> Neither is the
            AI server address of the old computer: the new computer keeps its own.
          </li>
          <li>
            <strong className="font-semibold text-foreground">Made with a newer version?</strong> Update Tallowind on the
            new computer first, with Help, Check for Updates, then import.
          </li>
        </Bullets>
      </GuideCard>
    </div>
  );
}
