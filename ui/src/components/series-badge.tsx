// The mark of a book that belongs to a series: its cast, world and rules are shared with the others.
import { Link2 } from "lucide-react";
import { focusRingClass } from "../lib/a11y";
import { joinClassNames } from "../lib/join-class-names";
import { Tooltip, TooltipProvider } from "./ui/tooltip";

export const SERIES_TOOLTIP = "Shared across every book in the series — editing here updates them everywhere";

export interface SeriesBadgeProps {
  /** The series id; nothing is shown when it is empty or missing. */
  seriesId: string | null | undefined;
  /** The smaller form used on cards and in list rows. */
  compact?: boolean;
  className?: string;
}

export function SeriesBadge({ seriesId, compact = false, className }: SeriesBadgeProps) {
  if (!seriesId) return null;
  return (
    <TooltipProvider delayDuration={300}>
      <Tooltip content={SERIES_TOOLTIP} side="top">
        <span
          tabIndex={0}
          data-testid="series-badge"
          className={joinClassNames(
            "inline-flex shrink-0 items-center rounded-full border border-primary/25 bg-primary/10 font-medium text-primary",
            compact ? "gap-1 px-2 py-0.5 text-2xs" : "gap-1.5 px-2.5 py-1 text-xs",
            focusRingClass,
            className,
          )}
        >
          <Link2 className={compact ? "h-3 w-3" : "h-3.5 w-3.5"} aria-hidden="true" />
          Series
        </span>
      </Tooltip>
    </TooltipProvider>
  );
}
