// The route "/guide": the writer's manual, one long read-only page with a contents rail beside it on
// wide windows. It calls no command and keeps no state; its links are page-internal anchors.
import { BookOpen } from "lucide-react";
import { Fragment, type ComponentType } from "react";
import { GuideSection } from "./guide-section";
import { guideContents, sectionTitle } from "./guide-contents";
import { AiFeatures } from "./sections/ai-features";
import { CloneSection } from "./sections/clone-section";
import { GettingStarted } from "./sections/getting-started";
import { ImportExport } from "./sections/import-export";
import { MoveComputer } from "./sections/move-computer";
import { ProjectTabs } from "./sections/project-tabs";
import { SettingsSection } from "./sections/settings-section";
import { Tips } from "./sections/tips";
import { Troubleshooting } from "./sections/troubleshooting";
import { Workflows } from "./sections/workflows";

const SECTION_CONTENT: Readonly<Record<string, ComponentType>> = {
  "getting-started": GettingStarted,
  "project-tabs": ProjectTabs,
  "ai-features": AiFeatures,
  clone: CloneSection,
  "import-export": ImportExport,
  "move-computer": MoveComputer,
  settings: SettingsSection,
  workflows: Workflows,
  tips: Tips,
  troubleshooting: Troubleshooting,
};

function ContentsRail() {
  return (
    <nav aria-label="Contents" className="hidden w-56 shrink-0 overflow-y-auto px-6 pt-8 lg:block">
      <p className="mb-3 text-xs font-semibold tracking-wider text-muted-foreground uppercase">Contents</p>
      <ul className="flex flex-col gap-2">
        {guideContents.map(({ id, label }) => (
          <li key={id}>
            <a href={`#${id}`} className="text-sm text-muted-foreground transition-colors hover:text-foreground">
              {label}
            </a>
          </li>
        ))}
      </ul>
    </nav>
  );
}

export function UserGuidePage() {
  return (
    <div className="flex h-[calc(100vh-2rem)]" data-testid="user-guide-page">
      <ContentsRail />
      <div className="scrollbar-thin min-w-0 flex-1 overflow-y-auto" data-testid="guide-scroll">
        <div className="mx-auto flex max-w-3xl flex-col gap-10 px-6 py-8">
          <header className="flex flex-col gap-3">
            <div className="flex items-center gap-3">
              <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl bg-gradient-to-br from-primary to-hero-to">
                <BookOpen className="h-5 w-5 text-white" aria-hidden="true" />
              </span>
              <h1 className="text-2xl font-bold">Tallowind Desktop User Guide</h1>
            </div>
            <p className="text-sm leading-relaxed text-muted-foreground">
              Tallowind is a local-first workspace for developing stories: plan, draft, check and export your books.
              Everything runs on your computer. Your projects stay in a local database, and the AI features use models
              you run yourself through Ollama or LM Studio.
            </p>
          </header>
          {guideContents.map(({ id }) => {
            const Content = SECTION_CONTENT[id];
            return (
              <Fragment key={id}>
                <hr className="border-border" />
                <GuideSection id={id} title={sectionTitle(id)}>
                  <Content />
                </GuideSection>
              </Fragment>
            );
          })}
          <footer className="flex flex-col items-center gap-1 pb-4 text-center text-sm text-muted-foreground">
            <p>
              Your data stays on your computer in a local SQLite database, and AI requests go only to the provider on
              your computer.
            </p>
            <p className="font-medium text-foreground">Happy writing.</p>
          </footer>
        </div>
      </div>
    </div>
  );
}
