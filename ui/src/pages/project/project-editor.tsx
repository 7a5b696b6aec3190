// The route "/project/:id": one book's workspace with its header and twelve tabs. Only the active
// tab's screen exists; each tab's code is fetched the first time it is shown.
import { reportFailure } from "../../components/call-or-report";
import {
  ArrowLeft,
  BarChart3,
  BookOpen,
  Calendar,
  CircleCheck,
  CircleHelp,
  Clock,
  Compass,
  Copy,
  Download,
  Globe,
  Lightbulb,
  MessageSquare,
  PenTool,
  Users,
  type LucideIcon,
} from "lucide-react";
import { Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate, useParams, useSearchParams } from "react-router";
import { CloneProjectDialog } from "../../components/clone-project-dialog";
import { useTour } from "../../components/tour/tour-provider";
import { editorTourSteps } from "../../components/tour/tour-steps";
import { Button } from "../../components/ui/button";
import { Tabs, TabsContent, TabsList, TabsTrigger } from "../../components/ui/tabs";
import { Tooltip, TooltipProvider } from "../../components/ui/tooltip";
import { callCommand } from "../../core/commands";
import type { Project } from "../../core/records/projects";
import { useShortcuts } from "../../hooks/use-shortcuts";
import { RouteLoadingFallback } from "../../components/route-loading-fallback";
import { leaveBook } from "./book-work";
import { ScrivenerWelcomeDialog } from "./scrivener-welcome-dialog";
import { SessionTimer } from "./session-timer";
import { TAB_SCREENS } from "./tab-modules";
export { preloadTabScreen } from "./tab-modules";
export { isTabValue } from "./workspace-tabs";
import { TabPlaceholder } from "./tab-placeholder";
import type { WorkspaceTabProps } from "./tab-props";
import {
  initialTab,
  isEmptyProject,
  isTabValue,
  parseWelcomeStats,
  TAB_LABELS,
  TAB_VALUES,
  tabHotkeys,
  type TabValue,
} from "./workspace-tabs";

const TAB_ICONS: Record<TabValue, LucideIcon> = {
  idea: Lightbulb,
  outline: BookOpen,
  characters: Users,
  worldbuilding: Globe,
  draft: PenTool,
  chat: MessageSquare,
  compass: Compass,
  consistency: CircleCheck,
  review: BarChart3,
  timeline: Calendar,
  exports: Download,
  sessions: Clock,
};

export function ProjectEditorPage() {
  const { id = "" } = useParams();
  const [params, setParams] = useSearchParams();
  const navigate = useNavigate();
  const { startTour } = useTour();

  const [project, setProject] = useState<Project | null>(null);
  const [loading, setLoading] = useState(true);
  const [tab, setTab] = useState<TabValue>(() => initialTab(params.get("tab")));
  const [cloneOpen, setCloneOpen] = useState(false);
  const [welcome, setWelcome] = useState<{ open: boolean; stats: Record<string, unknown> | null }>({
    open: false,
    stats: null,
  });
  const [sessionTimer, setSessionTimer] = useState<SessionTimer | null>(null);

  // The project the screen shows now; records and results for another one are dropped.
  const currentId = useRef(id);
  const emptyCheckDone = useRef(params.get("tab") !== null);
  const tabChosen = useRef(false);

  useEffect(() => {
    currentId.current = id;
    let live = true;
    callCommand("get_project", { id }).then(
      (record) => {
        if (live) setProject(record);
      },
      (error: unknown) => {
        if (!live) return;
        reportFailure(error, { failure: "Failed to load project" });
        navigate("/");
      },
    ).finally(() => {
      if (live) setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [id, navigate]);

  // A session belongs to one project: another project, or leaving, ends it.
  useEffect(() => {
    const timer = new SessionTimer(id);
    setSessionTimer(timer);
    return () => timer.dispose();
  }, [id]);

  // Work that outlives a tab switch (a Review AI run) ends with the book.
  useEffect(() => () => leaveBook(id), [id]);

  // A book with nothing in it yet opens on the Idea tab.
  useEffect(() => {
    if (!project || emptyCheckDone.current) return;
    emptyCheckDone.current = true;
    const projectId = project.id;
    const outline = project.outline;
    void Promise.all([
      callCommand("list_chapters", { projectId }).catch(() => []),
      callCommand("list_characters", { projectId }).catch(() => []),
    ]).then(([chapters, characters]) => {
      if (currentId.current !== projectId || tabChosen.current) return;
      if (isEmptyProject(chapters.length, characters.length, outline)) setTab("idea");
    });
  }, [project]);

  // The import greeting opens once; its parameters leave the address so a reload does not repeat it.
  useEffect(() => {
    if (params.get("from") !== "scrivener") return;
    setWelcome({ open: true, stats: parseWelcomeStats(params.get("stats")) });
    setParams(
      (old) => {
        const next = new URLSearchParams(old);
        next.delete("from");
        next.delete("stats");
        return next;
      },
      { replace: true },
    );
  }, [params, setParams]);

  const chooseTab = useCallback((next: TabValue) => {
    tabChosen.current = true;
    setTab(next);
  }, []);

  const shortcuts = useMemo(() => {
    const map: Record<string, () => void> = { "ctrl+,": () => navigate("/settings") };
    for (const [combination, value] of tabHotkeys()) map[combination] = () => chooseTab(value);
    return map;
  }, [navigate, chooseTab]);
  useShortcuts(shortcuts);

  const onProjectUpdate = useCallback((record: Project) => {
    if (record.id === currentId.current) setProject(record);
  }, []);

  const onGenerationComplete = useCallback(() => {
    setParams(
      (old) => {
        const next = new URLSearchParams(old);
        next.delete("generate");
        next.delete("tab");
        return next;
      },
      { replace: true },
    );
  }, [setParams]);

  if (loading) {
    return (
      <div className="flex h-full items-center justify-center" data-testid="project-editor-page">
        <p className="animate-pulse text-muted-foreground">Loading project...</p>
      </div>
    );
  }
  if (!project || !sessionTimer) return null;

  const tabProps: WorkspaceTabProps = {
    projectId: id,
    project,
    onProjectUpdate,
    onNavigateTab: chooseTab,
    autoGenerate: params.get("generate") === "true",
    onGenerationComplete,
    sessionTimer,
  };
  const Screen = TAB_SCREENS[tab];

  return (
    // Every text field of the workspace shows this book's records (lib/field-history.ts).
    <div className="flex h-full flex-col" data-testid="project-editor-page" data-record={id}>
      <header className="flex items-center gap-3 border-b px-4 py-3">
        <Button variant="ghost" size="icon" aria-label="Back to dashboard" onClick={() => navigate("/")}>
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
        </Button>
        <h1 className="min-w-0 flex-1 truncate text-lg font-semibold" data-testid="project-title">
          {project.title}
        </h1>
        <Button variant="ghost" size="sm" onClick={() => startTour(editorTourSteps)}>
          <CircleHelp className="h-4 w-4" aria-hidden="true" />
          Tour
        </Button>
        <Button variant="outline" size="sm" onClick={() => setCloneOpen(true)}>
          <Copy className="h-4 w-4" aria-hidden="true" />
          Clone for Next Book
        </Button>
      </header>
      <Tabs
        value={tab}
        onValueChange={(value) => {
          if (isTabValue(value)) chooseTab(value);
        }}
        className="flex min-h-0 flex-1 flex-col"
      >
        <TooltipProvider delayDuration={300}>
          <TabsList data-tour="editor-tabs" aria-label="Project tabs" className="overflow-x-auto border-b px-2">
            {TAB_VALUES.map((value) => {
              const Icon = TAB_ICONS[value];
              return (
                <Tooltip key={value} content={TAB_LABELS[value]} side="bottom">
                  <TabsTrigger value={value} aria-label={TAB_LABELS[value]} data-tour={`tab-${value}`}>
                    <Icon className="h-4 w-4" aria-hidden="true" />
                    <span className="hidden lg:inline">{TAB_LABELS[value]}</span>
                  </TabsTrigger>
                </Tooltip>
              );
            })}
          </TabsList>
        </TooltipProvider>
        <TabsContent value={tab} className="min-h-0 flex-1 overflow-y-auto">
          <Suspense fallback={<RouteLoadingFallback />}>
            {Screen ? <Screen {...tabProps} /> : <TabPlaceholder tab={tab} />}
          </Suspense>
        </TabsContent>
      </Tabs>
      <CloneProjectDialog
        open={cloneOpen}
        onOpenChange={setCloneOpen}
        sourceProjectId={project.id}
        sourceProjectTitle={project.title}
      />
      <ScrivenerWelcomeDialog
        open={welcome.open}
        onOpenChange={(open) => setWelcome((old) => ({ ...old, open }))}
        stats={welcome.stats}
      />
    </div>
  );
}
