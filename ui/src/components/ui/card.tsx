// A bordered panel with an optional heading and description.
import type { ComponentProps, ReactNode } from "react";
import { joinClassNames } from "../../lib/join-class-names";

export interface CardProps extends Omit<ComponentProps<"section">, "title"> {
  title?: ReactNode;
  description?: ReactNode;
}

export function Card({ title, description, className, children, ...props }: CardProps) {
  return (
    <section className={joinClassNames("rounded-lg border bg-card p-5 text-card-foreground shadow-sm", className)} {...props}>
      {title ? <h2 className="flex items-center gap-2 text-base font-semibold">{title}</h2> : null}
      {description ? <p className="mt-1 text-sm text-muted-foreground">{description}</p> : null}
      {title || description ? <div className="mt-4">{children}</div> : children}
    </section>
  );
}
