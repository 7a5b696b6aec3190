// The import dialog's review: what the source is and what the import will create. Every value
// shown came from outside and is rendered as text.
import { ChevronRight } from "lucide-react";
import type { ReactNode } from "react";
import { reviewSummary, reviewTiles, type ImportSource } from "../../../transfer/import/import-review";
import { Button } from "../../../components/ui/button";

export interface ReviewScreenProps {
  source: ImportSource;
  onStartOver: () => void;
  onImport: () => void;
}

function Chip({ children }: { children: ReactNode }) {
  return (
    <span className="max-w-full truncate rounded-full bg-secondary px-2.5 py-0.5 text-xs font-medium text-secondary-foreground">
      {children}
    </span>
  );
}

function ExpandableList({ heading, entries }: { heading: string; entries: string[] }) {
  if (entries.length === 0) return null;
  return (
    <details className="group rounded-lg border bg-background">
      <summary className="flex cursor-pointer list-none items-center gap-1.5 px-3 py-2 text-sm font-medium">
        <ChevronRight className="h-4 w-4 transition-transform group-open:rotate-90" aria-hidden="true" />
        {heading}
      </summary>
      <ul className="flex max-h-48 flex-col gap-1 overflow-y-auto px-3 pb-3 text-sm text-muted-foreground">
        {entries.map((entry, index) => (
          <li key={index} className="[overflow-wrap:anywhere]">
            {entry}
          </li>
        ))}
      </ul>
    </details>
  );
}

export function ReviewScreen({ source, onStartOver, onImport }: ReviewScreenProps) {
  const summary = reviewSummary(source);
  const tiles = reviewTiles(source);
  return (
    <div className="flex min-w-0 flex-col gap-4">
      <div className="flex flex-col gap-2 rounded-lg border bg-background p-4">
        <div className="flex min-w-0 items-start justify-between gap-3">
          <h3 className="min-w-0 font-serif text-xl font-semibold [overflow-wrap:anywhere]" dir="auto">
            {summary.title}
          </h3>
          {summary.badge ? (
            <span className="shrink-0 rounded-md border border-primary/40 bg-primary/10 px-2 py-0.5 text-[0.65rem] font-semibold tracking-wider text-primary">
              {summary.badge}
            </span>
          ) : null}
        </div>
        {summary.idea !== "" ? (
          <p className="text-sm leading-relaxed text-muted-foreground [overflow-wrap:anywhere]" dir="auto">
            {summary.idea}
          </p>
        ) : null}
        {summary.words ? <p className="text-xs text-muted-foreground">{summary.words}</p> : null}
        {summary.chips.length > 0 ? (
          <div className="flex flex-wrap gap-1.5">
            {summary.chips.map((chip, index) => (
              <Chip key={index}>{chip}</Chip>
            ))}
          </div>
        ) : null}
      </div>

      <div className="flex flex-col gap-2">
        <p className="text-sm font-medium">The following will be created:</p>
        <ul className="grid grid-cols-2 gap-2 sm:grid-cols-4" data-testid="import-tiles">
          {tiles.map((tile) => (
            <li key={tile.label} className="flex flex-col items-center rounded-lg border bg-muted/40 px-2 py-2.5 text-center">
              <span className="text-xl font-semibold tabular-nums">{tile.count}</span>
              <span className="text-xs text-muted-foreground">{tile.label}</span>
            </li>
          ))}
        </ul>
      </div>

      <ExpandableList heading={`Characters (${summary.characters.length})`} entries={summary.characters} />
      <ExpandableList heading={`Locations (${summary.locations.length})`} entries={summary.locations} />
      {summary.themes.length > 0 ? (
        <div role="group" className="flex flex-wrap items-center gap-1.5" aria-labelledby="import-review-themes">
          <span id="import-review-themes" className="text-xs font-medium text-muted-foreground">
            Themes
          </span>
          {summary.themes.map((theme, index) => (
            <Chip key={index}>{theme}</Chip>
          ))}
        </div>
      ) : null}

      <div className="flex justify-end gap-2 pt-1">
        <Button variant="outline" onClick={onStartOver}>
          Start Over
        </Button>
        <Button onClick={onImport}>Import Project</Button>
      </div>
    </div>
  );
}
