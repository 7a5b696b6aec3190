import { CONTACT_ADDRESS } from "../../../lib/problem-reports";
import { LM_STUDIO_DEFAULT_URL, OLLAMA_DEFAULT_URL } from "../guide-facts";

export const TROUBLESHOOTING: ReadonlyArray<readonly [question: string, answer: string]> = [
  [
    "AI features aren't working",
    'Look at the dot near the bottom of the sidebar: its tooltip reads Connected or Disconnected. If it says Disconnected, start Ollama or LM Studio, then open Settings, click Test and choose a model. "AI provider is not running" means Tallowind could not reach the provider at the address in Settings.',
  ],
  [
    "Generation is very slow",
    "Local models run on your own hardware. Choose a smaller model, close other heavy programs, or let the provider use your graphics card. If answers time out, set a longer Response Timeout in Settings.",
  ],
  [
    "Connection refused",
    `The provider is not running, or it listens at another address. The defaults are ${OLLAMA_DEFAULT_URL} for Ollama and ${LM_STUDIO_DEFAULT_URL} for LM Studio; make the address in Settings match the provider's. Tallowind only connects to a provider on this computer and refuses any other address.`,
  ],
  [
    "LM Studio disconnects during long responses",
    "Set a longer Response Timeout in Settings, and keep the model loaded in LM Studio with a context length large enough for the request. LM Studio's server log shows why it stopped.",
  ],
  [
    "Scene Surgery analyze takes a long time on LM Studio",
    "Analysing a whole scene is one of the heavier requests Tallowind makes. Select the passage you want to work on before you click \"Surgery\", or use a smaller or faster model. The analysis has a time-out of its own, which the Response Timeout in Settings does not change.",
  ],
  [
    "Scene Surgery on LM Studio falls back to Polish",
    "LM Studio does not hold the model's answer to the form Scene Surgery asks for, as Ollama does. When the answer holds no suggestions Tallowind can read, it says so and stages a Polish of the whole text for your review instead. A larger, instruction-following model, or Ollama, usually gives the list of suggestions.",
  ],
  [
    "I clicked Polish / Expand / Shorten and nothing changed in my chapter",
    "The proposal opens in a review first: nothing changes until you accept it there. If the model returns your text unchanged, Tallowind says so and opens no review. If no review and no message appeared, check the provider's status in the sidebar.",
  ],
  [
    "Import fails or extracts poor results",
    'Make sure the file is a .docx, .md or .txt file. Both imports find chapters by headings such as "Chapter 1", so check that your chapters start with one. For better characters and world-building from the full import, use a larger model; or tick "Basic import — chapters only (no AI)", which needs no AI.',
  ],
  [
    "App won't start or database errors",
    `Tallowind keeps its data in the folder app.tallowind.desktop in your user data folder (usually ~/.local/share); your user must be able to write there. When Tallowind cannot start it shows the reason: send that text to ${CONTACT_ADDRESS}.`,
  ],
  [
    "Linux: AppImage won't run",
    "Tallowind for Linux is not an AppImage: it is one program that uses your system's GTK 3 and WebKitGTK 4.1 libraries. Make sure they are installed and the program file is executable, and start it from a terminal to see why it stops.",
  ],
];

export function Troubleshooting() {
  return (
    <div className="flex flex-col gap-3" data-testid="guide-troubleshooting">
      {TROUBLESHOOTING.map(([question, answer]) => (
        <div key={question} className="rounded-lg border p-4">
          <h3 className="font-medium">{question}</h3>
          <p className="mt-1 text-sm leading-relaxed text-muted-foreground">{answer}</p>
        </div>
      ))}
    </div>
  );
}
