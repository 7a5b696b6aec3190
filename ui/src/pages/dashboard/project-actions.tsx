// The actions menu of a book on the dashboard: Open, Clone for Next Book, Leave series (for a
// series member) and Delete.
import { BookOpen, Copy, MoreVertical, Trash2, Unlink } from "lucide-react";
import type { Project } from "../../core/records/projects";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../components/ui/dropdown-menu";
import { focusRingClass } from "../../lib/a11y";
import { joinClassNames } from "../../lib/join-class-names";

export interface ProjectActionsProps {
  project: Project;
  onOpen: () => void;
  onClone: () => void;
  onLeaveSeries: () => void;
  onDelete: () => void;
}

export function ProjectActions({
  project,
  onOpen,
  onClone,
  onLeaveSeries,
  onDelete,
}: ProjectActionsProps) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button
          type="button"
          aria-label={`Actions for ${project.title}`}
          data-actions-for={project.id}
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
