// A bordered panel with an optional heading and description, and an optional action beside them.
import type { ComponentProps, ReactNode } from "react";
import { joinClassNames } from "../../lib/join-class-names";

export interface CardProps extends Omit<ComponentProps<"section">, "title"> {
  title?: ReactNode;
  description?: ReactNode;
  /** A control at the heading's end (e.g. a button that works on the panel's content). */
  action?: ReactNode;
}

export function Card({ title, description, action, className, children, ...props }: CardProps) {
  const heading = (
    <>
      {title ? <h2 className="flex items-center gap-2 text-base font-semibold">{title}</h2> : null}
      {description ? <p className="mt-1 text-sm text-muted-foreground">{description}</p> : null}
    </>
  );
  return (
    <section className={joinClassNames("rounded-lg border bg-card p-5 text-card-foreground shadow-sm", className)} {...props}>
      {action ? (
        <div className="flex flex-wrap items-start justify-between gap-3">
          <div className="min-w-0 flex-1">{heading}</div>
          <div className="shrink-0">{action}</div>
        </div>
      ) : (
        heading
      )}
      {title || description || action ? <div className="mt-4">{children}</div> : children}
    </section>
  );
}
