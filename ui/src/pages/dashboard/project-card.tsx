// One book on the dashboard: its cover, title, place in its series, last change and idea, with
// the menu of its actions. A click anywhere on the card opens the book.
import { BookOpen, Clock } from "lucide-react";
import { SeriesBadge } from "../../components/series-badge";
import { focusRingClass } from "../../lib/a11y";
import { formatRelativeTime } from "../../lib/format-relative-time";
import { joinClassNames } from "../../lib/join-class-names";
import { clampedIdea, coverFor, type SeriesPosition } from "./dashboard-projects";
import { ProjectActions, type ProjectActionsProps } from "./project-actions";

export interface ProjectCardProps extends ProjectActionsProps {
  series: SeriesPosition | undefined;
}

export function ProjectCard({ project, series, onOpen, onClone, onLeaveSeries, onDelete }: ProjectCardProps) {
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
              data-card-open=""
              dir="auto"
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
      {project.idea ? <p dir="auto" className="line-clamp-2 text-sm leading-relaxed break-words text-muted-foreground">
          {clampedIdea(project.idea)}
        </p> : null}
    </article>
  );
}
