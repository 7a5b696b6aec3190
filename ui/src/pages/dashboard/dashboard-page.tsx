// The home screen: every book with a search, its place in its series and its actions, the dialogs
// that start a new book, and the panel of captured ideas still waiting to be triaged.
import {
  BookOpen,
  Check,
  Clock,
  Copy,
  Lightbulb,
  MoreVertical,
  Plus,
  Search,
  Sparkles,
  Trash2,
  Unlink,
  Upload,
  X,
} from "lucide-react";
import { Suspense, useCallback, useEffect, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { toast } from "sonner";
import { CloneProjectDialog } from "./clone-project-dialog";
import { NewProjectDialog } from "./new-project-dialog";
import { SeriesBadge } from "../../components/series-badge";
import { Button } from "../../components/ui/button";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../components/ui/dropdown-menu";
import { Input } from "../../components/ui/input";
import { Tooltip, TooltipProvider } from "../../components/ui/tooltip";
import { ImportDialog } from "../../shell/lazy-pages";
import { focusRingClass } from "../../lib/a11y";
import { callCommand, errorText } from "../../core/commands";
import { filterProjects, seriesPositions, type SeriesPosition } from "./dashboard-projects";
import { formatRelativeTime } from "../../lib/format-relative-time";
import { joinClassNames } from "../../lib/join-class-names";
import type { Project, QuickIdea } from "../../core/records/projects";
import { useShortcuts } from "../../hooks/use-shortcuts";

/** How many waiting ideas the panel lists; its badge counts them all. */
const IDEAS_SHOWN = 10;

const leaveQuestion = (title: string) =>
  `Leave the series? "${title}" will get its own private copy of every shared character, worldbuilding item, and consistency rule. The other books in the series will not be affected.`;
const leftNotice = (title: string) => `"${title}" left the series. Its cast and world are now standalone.`;

export function DashboardPage() {
  const navigate = useNavigate();
  const [projects, setProjects] = useState<Project[]>([]);
  const [loading, setLoading] = useState(true);
  const [query, setQuery] = useState("");
  const [ideas, setIdeas] = useState<QuickIdea[]>([]);
  const [newProjectOpen, setNewProjectOpen] = useState(false);
  const [importOpen, setImportOpen] = useState(false);
  const [cloneSource, setCloneSource] = useState<Project | null>(null);

  const loadProjects = useCallback(async () => {
    try {
      setProjects(await callCommand<Project[]>("list_projects"));
    } catch (error) {
      console.error("Failed to load projects:", error);
      toast.error("Failed to load projects");
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void loadProjects();
    callCommand<QuickIdea[]>("list_quick_ideas").then(
      (list) => setIdeas(list.filter((idea) => !idea.triaged)),
      (error: unknown) => console.error("Failed to load ideas:", error),
    );
  }, [loadProjects]);

  const shortcuts = useMemo(
    () => ({ "ctrl+n": () => setNewProjectOpen(true), "ctrl+,": () => navigate("/settings") }),
    [navigate],
  );
  useShortcuts(shortcuts);

  const visible = useMemo(() => filterProjects(projects, query), [projects, query]);
  // Numbered over every listed book, so a search never renumbers a series.
  const positions = useMemo(() => seriesPositions(projects), [projects]);

  const openProject = (project: Project) => navigate(`/project/${project.id}`);

  const restoreProject = async (project: Project) => {
    try {
      await callCommand<Project>("restore_project", { id: project.id });
    } catch (error) {
      console.error("Failed to restore project:", error);
      toast.error("Failed to restore project");
      return;
    }
    await loadProjects();
  };

  const trashProject = async (project: Project) => {
    try {
      await callCommand("delete_project", { id: project.id });
    } catch (error) {
      console.error("Failed to delete project:", error);
      toast.error("Failed to delete project");
      return;
    }
    toast("Moved to trash", {
      description: project.title,
      duration: 8000,
      action: { label: "Undo", onClick: () => void restoreProject(project) },
    });
    await loadProjects();
  };

  const leaveSeries = async (project: Project) => {
    if (!window.confirm(leaveQuestion(project.title))) return;
    try {
      await callCommand<Project>("leave_series", { projectId: project.id });
    } catch (error) {
      console.error("Failed to leave series:", error);
      toast.error(`Failed to leave series: ${errorText(error)}`);
      return;
    }
    toast.success(leftNotice(project.title));
    await loadProjects();
  };

  const triageIdea = async (idea: QuickIdea) => {
    try {
      await callCommand<QuickIdea>("update_quick_idea", { id: idea.id, input: { triaged: true } });
      setIdeas((current) => current.filter((other) => other.id !== idea.id));
    } catch (error) {
      console.error("Failed to triage idea:", error);
    }
  };

  const deleteIdea = async (idea: QuickIdea) => {
    try {
      await callCommand("delete_quick_idea", { id: idea.id });
      setIdeas((current) => current.filter((other) => other.id !== idea.id));
    } catch (error) {
      console.error("Failed to delete idea:", error);
    }
  };

  return (
    <div data-testid="dashboard-page" className="mx-auto flex w-full max-w-6xl flex-col gap-6 px-8 pt-10 pb-28">
      <header className="mb-2 flex flex-wrap items-end justify-between gap-4">
        <div className="flex flex-col gap-1.5">
          <h1 className="font-serif text-3xl font-semibold tracking-tight">Your Projects</h1>
          <p className="text-sm text-muted-foreground">Create and manage your fiction writing projects</p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setImportOpen(true)}>
            <Upload className="h-4 w-4" aria-hidden="true" />
            Import
          </Button>
          <Button
            data-tour="dashboard-create"
            className="shadow-sm shadow-primary/30"
            onClick={() => setNewProjectOpen(true)}
          >
            <Plus className="h-4 w-4" aria-hidden="true" />
            New Project
          </Button>
        </div>
      </header>

      {projects.length > 0 ? (
        <div className="relative max-w-md">
          <Search
            className="pointer-events-none absolute top-1/2 left-3 h-4 w-4 -translate-y-1/2 text-muted-foreground"
            aria-hidden="true"
          />
          <Input
            type="search"
            aria-label="Search projects"
            placeholder="Search projects..."
            value={query}
            onChange={(event) => setQuery(event.target.value)}
            className="h-10 bg-card pl-9"
          />
        </div>
      ) : null}

      <section className="flex flex-col" aria-label="Projects">
        <div data-tour="dashboard-projects" />
        {loading ? (
          <div className="grid gap-5 md:grid-cols-2 lg:grid-cols-3" data-testid="projects-loading">
            {[0, 1, 2].map((index) => (
              <div key={index} className="h-36 animate-pulse rounded-xl border bg-card/70" />
            ))}
          </div>
        ) : projects.length === 0 ? (
          <EmptyState onCreate={() => setNewProjectOpen(true)} />
        ) : visible.length === 0 ? (
          <p className="py-10 text-center text-sm text-muted-foreground">{`No projects matching “${query}”`}</p>
        ) : (
          <div className="grid gap-5 md:grid-cols-2 lg:grid-cols-3">
            {visible.map((project) => (
              <ProjectCard
                key={project.id}
                project={project}
                series={positions.get(project.id)}
                onOpen={() => openProject(project)}
                onClone={() => setCloneSource(project)}
                onLeaveSeries={() => void leaveSeries(project)}
                onDelete={() => void trashProject(project)}
              />
            ))}
          </div>
        )}
      </section>

      {ideas.length > 0 ? (
        <CapturedIdeas
          ideas={ideas}
          onTriage={(idea) => void triageIdea(idea)}
          onDelete={(idea) => void deleteIdea(idea)}
        />
      ) : null}

      <NewProjectDialog
        open={newProjectOpen}
        onOpenChange={setNewProjectOpen}
        onOpenImport={() => setImportOpen(true)}
      />
      {importOpen ? (
        <Suspense fallback={null}>
          <ImportDialog open onOpenChange={setImportOpen} />
        </Suspense>
      ) : null}
      {cloneSource ? (
        <CloneProjectDialog
          open
          onOpenChange={(open) => {
            if (!open) setCloneSource(null);
          }}
          sourceProjectId={cloneSource.id}
          sourceProjectTitle={cloneSource.title}
        />
      ) : null}
    </div>
  );
}

function EmptyState({ onCreate }: { onCreate: () => void }) {
  return (
    <div className="flex flex-col items-center gap-4 rounded-2xl border-2 border-dashed bg-card/50 px-6 py-16 text-center">
      <div className="flex h-14 w-14 items-center justify-center rounded-full bg-primary/10 text-primary">
        <Sparkles className="h-7 w-7" aria-hidden="true" />
      </div>
      <h2 className="font-serif text-xl font-semibold">No projects yet</h2>
      <p className="max-w-sm text-sm leading-relaxed text-muted-foreground">
        Create your first fiction writing project and start building your story with AI-powered tools.
      </p>
      <Button onClick={onCreate}>
        <Plus className="h-4 w-4" aria-hidden="true" />
        Create Your First Project
      </Button>
    </div>
  );
}

// Cover colours for the little book on each card, chosen by the title so a book keeps its colour.
const COVERS = [
  "from-chart-2 to-hero-to",
  "from-chart-1 to-info",
  "from-chart-3 to-chart-2",
  "from-chart-5 to-chart-1",
  "from-chart-4 to-chart-3",
];

function coverFor(title: string): string {
  let hash = 0;
  for (const char of title) hash = (hash * 31 + (char.codePointAt(0) ?? 0)) >>> 0;
  return COVERS[hash % COVERS.length];
}

interface ProjectCardProps {
  project: Project;
  series: SeriesPosition | undefined;
  onOpen: () => void;
  onClone: () => void;
  onLeaveSeries: () => void;
  onDelete: () => void;
}

function ProjectCard({ project, series, onOpen, onClone, onLeaveSeries, onDelete }: ProjectCardProps) {
  const initial = [...project.title.trim()][0]?.toUpperCase() ?? "";
  return (
    <article
      data-testid="project-card"
      onClick={onOpen}
      className={joinClassNames(
        "group relative flex cursor-pointer flex-col gap-3 rounded-xl border bg-card p-5 text-card-foreground shadow-sm transition-all",
        "hover:-translate-y-0.5 hover:border-primary/40 hover:shadow-md focus-within:border-primary/40",
      )}
    >
      <div className="flex items-start gap-3.5">
        <div
          aria-hidden="true"
          className={joinClassNames(
            "relative flex h-14 w-10 shrink-0 items-center justify-center overflow-hidden rounded-[0.3rem] bg-gradient-to-br font-serif text-lg font-semibold text-white shadow-sm",
            coverFor(project.title),
          )}
        >
          <span className="absolute inset-y-0 left-1 w-px bg-white/35" />
          {initial || <BookOpen className="h-4 w-4" />}
        </div>
        <div className="flex min-w-0 flex-1 flex-col gap-1.5">
          <div className="flex min-w-0 items-center gap-2">
            <button
              type="button"
              onClick={(event) => {
                event.stopPropagation();
                onOpen();
              }}
              className={joinClassNames(
                "min-w-0 truncate rounded-sm text-left font-serif text-lg leading-snug font-semibold hover:text-primary",
                focusRingClass,
              )}
            >
              {project.title}
            </button>
          </div>
          {series ? (
            <div className="flex items-center gap-2">
              <SeriesBadge seriesId={project.seriesId} compact />
              <span className="text-xs font-medium text-muted-foreground" data-testid="series-position">
                Book {series.position} of {series.total}
              </span>
            </div>
          ) : null}
          <p className="flex items-center gap-1 text-xs text-muted-foreground">
            <Clock className="h-3 w-3" aria-hidden="true" />
            Updated {formatRelativeTime(project.updatedAt)}
          </p>
        </div>
        <ProjectActions
          project={project}
          onOpen={onOpen}
          onClone={onClone}
          onLeaveSeries={onLeaveSeries}
          onDelete={onDelete}
        />
      </div>
      {project.idea ? <p className="line-clamp-2 text-sm leading-relaxed text-muted-foreground">{project.idea}</p> : null}
    </article>
  );
}

function ProjectActions({
  project,
  onOpen,
  onClone,
  onLeaveSeries,
  onDelete,
}: Omit<ProjectCardProps, "series">) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button
          type="button"
          aria-label={`Actions for ${project.title}`}
          onClick={(event) => event.stopPropagation()}
          className={joinClassNames(
            "-mt-1 -mr-2 flex h-8 w-8 shrink-0 items-center justify-center rounded-md text-muted-foreground transition-opacity hover:bg-muted hover:text-foreground",
            "opacity-0 group-hover:opacity-100 group-focus-within:opacity-100 data-[state=open]:opacity-100",
            focusRingClass,
          )}
        >
          <MoreVertical className="h-4 w-4" aria-hidden="true" />
        </button>
      </DropdownMenuTrigger>
      {/* The menu lives in a portal, but its clicks still bubble to the card through React. */}
      <DropdownMenuContent align="end" onClick={(event) => event.stopPropagation()}>
        <DropdownMenuItem onSelect={onOpen}>
          <BookOpen aria-hidden="true" />
          Open
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={onClone}>
          <Copy aria-hidden="true" />
          Clone for Next Book
        </DropdownMenuItem>
        {project.seriesId ? (
          <DropdownMenuItem onSelect={onLeaveSeries}>
            <Unlink aria-hidden="true" />
            Leave series
          </DropdownMenuItem>
        ) : null}
        <DropdownMenuSeparator />
        <DropdownMenuItem destructive onSelect={onDelete}>
          <Trash2 aria-hidden="true" />
          Delete
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

const typeLabel = (type: string) => type.charAt(0).toUpperCase() + type.slice(1);

interface CapturedIdeasProps {
  ideas: QuickIdea[];
  onTriage: (idea: QuickIdea) => void;
  onDelete: (idea: QuickIdea) => void;
}

function CapturedIdeas({ ideas, onTriage, onDelete }: CapturedIdeasProps) {
  return (
    <section
      data-tour="dashboard-ideas"
      aria-labelledby="captured-ideas-heading"
      className="rounded-xl border bg-card shadow-sm"
    >
      <header className="flex items-center gap-2 border-b px-5 py-3.5">
        <Lightbulb className="h-4 w-4 text-warning" aria-hidden="true" />
        <h2 id="captured-ideas-heading" className="text-sm font-semibold">
          Captured Ideas
        </h2>
        <span
          data-testid="ideas-count"
          className="rounded-full bg-warning/15 px-2 py-0.5 text-2xs font-semibold text-warning-strong tabular-nums"
        >
          {ideas.length}
        </span>
      </header>
      <TooltipProvider delayDuration={300}>
        <ul className="divide-y">
          {ideas.slice(0, IDEAS_SHOWN).map((idea) => (
            <li
              key={idea.id}
              data-testid="captured-idea"
              className="group flex items-start gap-3 px-5 py-3 transition-colors hover:bg-muted/30"
            >
              <span className="mt-0.5 shrink-0 rounded-full border px-2 py-0.5 text-2xs font-medium text-muted-foreground">
                {typeLabel(idea.ideaType)}
              </span>
              <p className="min-w-0 flex-1 text-sm leading-relaxed break-words whitespace-pre-wrap">{idea.content}</p>
              <div className="flex shrink-0 gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
                <Tooltip content="Mark as triaged" side="top">
                  <Button
                    variant="ghost"
                    size="icon"
                    className="h-7 w-7 hover:bg-success/10 hover:text-success-strong"
                    aria-label="Mark as triaged"
                    onClick={() => onTriage(idea)}
                  >
                    <Check className="h-4 w-4" aria-hidden="true" />
                  </Button>
                </Tooltip>
                <Tooltip content="Delete" side="top">
                  <Button
                    variant="ghost"
                    size="icon"
                    className="h-7 w-7 hover:bg-destructive/10 hover:text-destructive"
                    aria-label="Delete"
                    onClick={() => onDelete(idea)}
                  >
                    <X className="h-4 w-4" aria-hidden="true" />
                  </Button>
                </Tooltip>
              </div>
            </li>
          ))}
        </ul>
      </TooltipProvider>
    </section>
  );
}
