import { Cpu, PenTool, Sparkles, Upload, type LucideIcon } from "lucide-react";
import { Code, GuideCard, Steps } from "../guide-section";
import { LM_STUDIO_DEFAULT_PORT, OLLAMA_DEFAULT_MODEL } from "../guide-facts";

const START_OPTIONS: ReadonlyArray<{ icon: LucideIcon; name: string; text: string }> = [
  {
    icon: Sparkles,
    name: "Start with AI Outline",
    text: "Give a title and your story idea; the AI builds an outline with characters, world-building elements and consistency items.",
  },
  { icon: PenTool, name: "Start from Scratch", text: "A blank project, ready for writing." },
  {
    icon: Upload,
    name: "Import",
    text: "Bring in a .docx, .md or .txt manuscript, a JSON backup or a Scrivener project folder.",
  },
];

export function GettingStarted() {
  return (
    <div className="flex flex-col gap-6">
      <GuideCard title="1. Set Up a Local AI Provider (Required for AI Features)" icon={Cpu}>
        <p>
          The AI features (outline generation, drafting, revision, the chat, the consistency scan and the others
          described below) need a language-model server running on your computer. Tallowind works with Ollama and with
          LM Studio.
        </p>
        <div>
          <h4 className="mb-2 font-semibold">Option A: Ollama (Recommended for beginners)</h4>
          <Steps>
            <li>Download Ollama from ollama.com, install it and start it.</li>
            <li>
              In a terminal, download the default model: <Code>{`ollama pull ${OLLAMA_DEFAULT_MODEL}`}</Code>
            </li>
            <li>In Tallowind, open Settings, choose Ollama as the provider, click Test and pick the model.</li>
          </Steps>
        </div>
        <div>
          <h4 className="mb-2 font-semibold">Option B: LM Studio</h4>
          <Steps>
            <li>Download LM Studio from lmstudio.ai and install it.</li>
            <li>Download a model from its model catalogue.</li>
            <li>{`Start its local server from the Developer tab; it listens on port ${LM_STUDIO_DEFAULT_PORT} unless you change it.`}</li>
            <li>In Tallowind, open Settings, choose LM Studio as the provider, click Test and pick the model.</li>
          </Steps>
        </div>
        <p className="text-muted-foreground">
          Tallowind works without either provider: every manual feature works without AI, and you can change the provider
          in Settings at any time.
        </p>
      </GuideCard>

      <GuideCard title="2. Create Your First Project" icon={PenTool}>
        <p>On the dashboard, click New Project and choose how to begin:</p>
        <ul className="flex flex-col gap-3">
          {START_OPTIONS.map(({ icon: Icon, name, text }) => (
            <li key={name} className="flex items-start gap-3">
              <span className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full border border-primary/40 text-primary">
                <Icon className="h-4 w-4" aria-hidden="true" />
              </span>
              <span>
                <strong className="font-semibold text-foreground">{name}</strong>
                <span className="block text-muted-foreground">{text}</span>
              </span>
            </li>
          ))}
        </ul>
      </GuideCard>
    </div>
  );
}
