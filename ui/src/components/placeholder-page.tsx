import type { ReactNode } from "react";

/** The frame of a page that is still to be built: its title and a short line. */
export function PlaceholderPage({ title, testId, children }: { title: string; testId: string; children?: ReactNode }) {
  return (
    <section data-testid={testId} className="mx-auto flex w-full max-w-4xl flex-col gap-4 p-8">
      <h1 className="text-2xl font-semibold">{title}</h1>
      {children}
    </section>
  );
}
