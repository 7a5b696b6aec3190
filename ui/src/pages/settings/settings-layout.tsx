// The settings page's building blocks: a card with its title and description, and a row with a
// label and help on the left and its control on the right.
import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";

interface SettingsCardProps {
  title: string;
  icon?: LucideIcon;
  description?: string;
  children: ReactNode;
}

export function SettingsCard({ title, icon: Icon, description, children }: SettingsCardProps) {
  return (
    <section aria-label={title} className="rounded-xl border bg-card text-card-foreground shadow-sm">
      <header className="flex flex-col gap-1.5 border-b px-6 py-5">
        <h2 className="flex items-center gap-2 text-lg font-semibold tracking-tight">
          {Icon ? <Icon className="h-5 w-5 text-primary" aria-hidden="true" /> : null}
          {title}
        </h2>
        {description ? <p className="text-sm text-muted-foreground">{description}</p> : null}
      </header>
      <div className="flex flex-col gap-6 px-6 py-5">{children}</div>
    </section>
  );
}

interface SettingRowProps {
  label: string;
  icon?: LucideIcon;
  help?: string;
  /** The id of the control the label names, when there is one control. */
  htmlFor?: string;
  children: ReactNode;
}

export function SettingRow({ label, icon: Icon, help, htmlFor, children }: SettingRowProps) {
  const LabelTag = htmlFor ? "label" : "span";
  return (
    <div className="flex flex-wrap items-center justify-between gap-x-6 gap-y-3">
      <div className="flex min-w-0 flex-1 basis-64 flex-col gap-1">
        <LabelTag htmlFor={htmlFor} className="flex items-center gap-2 text-sm font-medium">
          {Icon ? <Icon className="h-4 w-4 text-muted-foreground" aria-hidden="true" /> : null}
          {label}
        </LabelTag>
        {help ? <p className="text-xs leading-relaxed text-muted-foreground">{help}</p> : null}
      </div>
      <div className="flex shrink-0 items-center gap-2">{children}</div>
    </div>
  );
}
