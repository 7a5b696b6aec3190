// One section of the user guide and the small pieces its content is built from.
import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { joinClassNames } from "../../lib/join-class-names";

export interface GuideSectionProps {
  id: string;
  title: string;
  children: ReactNode;
}

/** A section with its anchor; a jump to it leaves 1.5rem above its heading. */
export function GuideSection({ id, title, children }: GuideSectionProps) {
  return (
    <section id={id} aria-labelledby={`${id}-heading`} className="scroll-mt-6">
      <h2 id={`${id}-heading`} className="mb-4 text-xl font-bold">
        {title}
      </h2>
      {children}
    </section>
  );
}

/** A bordered card with an optional icon beside its title. */
export function GuideCard({
  title,
  icon: Icon,
  iconClassName,
  className,
  badge,
  children,
}: {
  title?: ReactNode;
  icon?: LucideIcon;
  iconClassName?: string;
  className?: string;
  badge?: ReactNode;
  children: ReactNode;
}) {
  return (
    <div className={joinClassNames("rounded-lg border bg-card p-5 text-card-foreground shadow-sm", className)}>
      {title ? (
        <h3 className="mb-3 flex flex-wrap items-center gap-2 text-base font-semibold">
          {Icon ? <Icon className={joinClassNames("h-5 w-5 shrink-0 text-primary", iconClassName)} aria-hidden="true" /> : null}
          {title}
          {badge}
        </h3>
      ) : null}
      <div className="flex flex-col gap-3 text-sm leading-relaxed">{children}</div>
    </div>
  );
}

/** A pill beside a name: filled, outlined or quiet. */
export function Pill({ kind, children }: { kind: "filled" | "outlined" | "quiet"; children: ReactNode }) {
  return (
    <span
      className={joinClassNames(
        "inline-flex h-4 items-center rounded-full px-1.5 text-[0.625rem] leading-none font-medium whitespace-nowrap",
        kind === "filled" && "bg-primary text-primary-foreground",
        kind === "outlined" && "border border-primary text-primary",
        kind === "quiet" && "bg-secondary text-secondary-foreground",
      )}
    >
      {children}
    </span>
  );
}

/** A key of the keyboard. */
export function KeyCap({ children }: { children: ReactNode }) {
  return (
    <kbd className="rounded border border-b-2 bg-muted px-1.5 py-0.5 font-mono text-xs text-foreground">{children}</kbd>
  );
}

/** A file name, command or address as it is typed. */
export function Code({ children }: { children: ReactNode }) {
  return <code className="rounded bg-muted px-1 py-0.5 font-mono text-[0.8125rem] text-foreground">{children}</code>;
}

/** A numbered list of steps; `start` continues an earlier list. */
export function Steps({ start, children }: { start?: number; children: ReactNode }) {
  return (
    <ol start={start} className="list-decimal space-y-1.5 pl-5 marker:text-muted-foreground">
      {children}
    </ol>
  );
}

/** A bulleted list. */
export function Bullets({ className, children }: { className?: string; children: ReactNode }) {
  return <ul className={joinClassNames("list-disc space-y-1.5 pl-5 marker:text-muted-foreground", className)}>{children}</ul>;
}

/** A line led by a bold name. */
export function Entry({ name, children }: { name: ReactNode; children: ReactNode }) {
  return (
    <p>
      <strong className="font-semibold text-foreground">{name}</strong> {children}
    </p>
  );
}
