import { TAB_LABELS, type TabValue } from "./workspace-tabs";

/** A tab whose screen has not arrived yet. */
export function TabPlaceholder({ tab }: { tab: TabValue }) {
  return (
    <section className="flex min-h-[12rem] flex-col items-center justify-center gap-2 p-8 text-center" data-testid={`tab-${tab}-placeholder`}>
      <h2 className="text-lg font-semibold">{TAB_LABELS[tab]}</h2>
      <p className="text-sm text-muted-foreground">This part of the workspace is coming soon.</p>
    </section>
  );
}
