// The home screen: every book with a search, its place in its series and its actions, the dialogs
// that start a new book, and the panel of captured ideas still waiting to be triaged.
import { Plus, Search, Upload } from "lucide-react";
import { Suspense, useEffect, useMemo, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { Button } from "../../components/ui/button";
import { Input } from "../../components/ui/input";
import type { Project } from "../../core/records/projects";
import { useShortcuts } from "../../hooks/use-shortcuts";
import { CloneProjectDialog, ImportDialog } from "./lazy-dialogs";
import { CapturedIdeas } from "./captured-ideas";
import { filterProjects, seriesPositions } from "./dashboard-projects";
import { EmptyState } from "./empty-state";
import { NewProjectDialog } from "./new-project-dialog";
import { asksForNewProject } from "./new-project-request";
import { ProjectCard } from "./project-card";
import { useDashboardData } from "./use-dashboard-data";

/** After a book or an idea leaves the screen, the focus goes to the entry now in its place. */
interface FocusAfterRemoval {
  /** Which list lost an entry: the elements marked with this attribute are its entries. */
  marker: "data-card-open" | "data-idea-triage";
  index: number;
  /** Yes once the removal has answered. */
  settled: boolean;
}

const entriesOf = (root: HTMLElement, marker: FocusAfterRemoval["marker"]) =>
  root.querySelectorAll<HTMLElement>(`[${marker}]`);

export function DashboardPage() {
  const navigate = useNavigate();
  const { projects, loading, ideas, reloadProjects, trashProject, leaveSeries, triageIdea, deleteIdea } = useDashboardData();
  const [query, setQuery] = useState("");
  const [newProjectOpen, setNewProjectOpen] = useState(false);
  const [importOpen, setImportOpen] = useState(false);
  const [cloneSource, setCloneSource] = useState<Project | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const headingRef = useRef<HTMLHeadingElement>(null);
  const pendingFocus = useRef<FocusAfterRemoval | null>(null);

  const shortcuts = useMemo(
    () => ({ "ctrl+n": () => setNewProjectOpen(true), "ctrl+,": () => navigate("/settings") }),
    [navigate],
  );
  useShortcuts(shortcuts);

  // Asked for from elsewhere (the application menu): the dialog opens, an open one stays as it is,
  // and the request leaves the history entry, so going back or reloading does not ask again.
  const location = useLocation();
  useEffect(() => {
    if (!asksForNewProject(location.state)) return;
    setNewProjectOpen(true);
    navigate({ pathname: location.pathname, search: location.search, hash: location.hash }, { replace: true });
  }, [location, navigate]);

  const visible = useMemo(() => filterProjects(projects, query), [projects, query]);
  // Numbered over every listed book, so a search never renumbers a series.
  const positions = useMemo(() => seriesPositions(projects), [projects]);

  const openProject = (project: Project) => navigate(`/project/${project.id}`);

  // Runs once the list without the removed entry is on screen.
  useEffect(() => {
    const pending = pendingFocus.current;
    const root = rootRef.current;
    if (!pending || !root) return;
    // Only a focus that went down with the removed entry is moved; one the writer put elsewhere stays.
    const active = document.activeElement;
    if (active && active !== document.body && active.isConnected) {
      if (pending.settled) pendingFocus.current = null;
      return;
    }
    pendingFocus.current = null;
    const entries = entriesOf(root, pending.marker);
    const target = entries.length > 0 ? entries[Math.min(pending.index, entries.length - 1)] : headingRef.current;
    target?.focus();
  }, [visible, ideas]);

  const removeThenFocus = (removal: Promise<boolean>, marker: FocusAfterRemoval["marker"], index: number) => {
    const pending: FocusAfterRemoval = { marker, index, settled: false };
    pendingFocus.current = pending;
    void removal.then((removed) => {
      pending.settled = true;
      if (!removed && pendingFocus.current === pending) pendingFocus.current = null;
    });
  };

  // The clone dialog opens from a card's menu, which is gone when the dialog closes: the focus goes
  // back to that card's actions button.
  const cloneOpener = () => {
    const id = cloneSource?.id;
    const buttons = rootRef.current?.querySelectorAll<HTMLElement>("[data-actions-for]") ?? [];
    return [...buttons].find((button) => button.dataset.actionsFor === id);
  };

  return (
    <div ref={rootRef} data-testid="dashboard-page" className="mx-auto flex w-full max-w-6xl flex-col gap-6 px-8 pt-10 pb-28">
      <header className="mb-2 flex flex-wrap items-end justify-between gap-4">
        <div className="flex flex-col gap-1.5">
          <h1 ref={headingRef} tabIndex={-1} className="font-serif text-3xl font-semibold tracking-tight outline-none">
            Your Projects
          </h1>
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
            {visible.map((project, index) => (
              <ProjectCard
                key={project.id}
                project={project}
                series={positions.get(project.id)}
                onOpen={() => openProject(project)}
                onClone={() => setCloneSource(project)}
                onLeaveSeries={() => void leaveSeries(project)}
                onDelete={() => removeThenFocus(trashProject(project), "data-card-open", index)}
              />
            ))}
          </div>
        )}
      </section>

      {ideas.length > 0 ? (
        <CapturedIdeas
          ideas={ideas}
          onTriage={(idea, index) => removeThenFocus(triageIdea(idea), "data-idea-triage", index)}
          onDelete={(idea, index) => removeThenFocus(deleteIdea(idea), "data-idea-triage", index)}
        />
      ) : null}

      <NewProjectDialog
        open={newProjectOpen}
        onOpenChange={setNewProjectOpen}
        onOpenImport={() => setImportOpen(true)}
      />
      {importOpen ? (
        <Suspense fallback={null}>
          <ImportDialog
            open
            onOpenChange={(open) => {
              setImportOpen(open);
              // A book imported and left unopened shows up in the list.
              if (!open) void reloadProjects();
            }}
          />
        </Suspense>
      ) : null}
      {cloneSource ? (
        <Suspense fallback={null}>
          <CloneProjectDialog
            open
            onOpenChange={(open) => {
              if (!open) setCloneSource(null);
            }}
            sourceProjectId={cloneSource.id}
            sourceProjectTitle={cloneSource.title}
            returnFocusTo={cloneOpener}
          />
        </Suspense>
      ) : null}
    </div>
  );
}
