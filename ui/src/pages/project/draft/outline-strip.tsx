// The open node's outline scene: a strip above the toolbar, and the inspector's "Scene" section.
import { Crosshair, MapPin, Zap } from "lucide-react";
import type { ReactNode } from "react";
import { EmotionBadge } from "../../../components/emotion-badge";
import type { MatchedScene } from "../../../lib/outline/matched-scene";

const text = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);

/** "<act title> — <summary>" and the scene's emotion, above the toolbar. */
export function OutlineStrip({ scene }: { scene: MatchedScene }) {
  const summary = text(scene.summary);
  return (
    <div className="flex items-center gap-2 border-b bg-primary-soft/40 px-4 py-1.5 text-xs" data-testid="outline-strip">
      <p className="min-w-0 flex-1 truncate">
        <span className="font-medium">{scene.actTitle}</span>
        {summary ? <span className="text-muted-foreground"> — {summary}</span> : null}
      </p>
      <EmotionBadge scene={scene} />
    </div>
  );
}

/** The inspector's lines for the scene: each only when its value is a text. */
export function OutlineSceneDetails({ scene }: { scene: MatchedScene }) {
  const line = (label: string, value: unknown) => {
    const shown = text(value);
    return shown ? (
      <p>
        <span className="text-muted-foreground">{label}</span>
        {shown}
      </p>
    ) : null;
  };
  const iconLine = (icon: ReactNode, value: unknown, label: string) => {
    const shown = text(value);
    return shown ? (
      <p className="flex items-start gap-1.5">
        <span className="mt-0.5 shrink-0 text-muted-foreground" title={label}>
          {icon}
        </span>
        <span className="sr-only">{label}: </span>
        {shown}
      </p>
    ) : null;
  };
  return (
    <div className="flex flex-col gap-1 [overflow-wrap:anywhere]" data-testid="inspector-scene">
      {line("Act: ", scene.actTitle)}
      {line("Summary: ", scene.summary)}
      {iconLine(<Crosshair className="h-3.5 w-3.5" aria-hidden="true" />, scene.purpose, "Purpose")}
      {iconLine(<Zap className="h-3.5 w-3.5" aria-hidden="true" />, scene.conflict, "Conflict")}
      {line("Outcome: ", scene.outcome)}
      {iconLine(<MapPin className="h-3.5 w-3.5" aria-hidden="true" />, scene.setting, "Setting")}
      {line("POV: ", scene.pov)}
      <div>
        <EmotionBadge scene={scene} />
      </div>
    </div>
  );
}
