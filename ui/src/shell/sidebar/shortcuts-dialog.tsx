import { shortcutSections } from "../../lib/shortcut-sections";
import { Dialog } from "../../components/ui/dialog";

export interface ShortcutsDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

/** The dialog "Keyboard Shortcuts": the fixed list of every shortcut, by section. */
export function ShortcutsDialog({ open, onOpenChange }: ShortcutsDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="Keyboard Shortcuts" className="max-w-[28rem]">
      <div className="flex flex-col gap-4">
        {shortcutSections.map((section) => (
          <section key={section.name} aria-label={section.name}>
            <h3 className="mb-2 text-sm font-medium text-muted-foreground">{section.name}</h3>
            <ul className="flex flex-col gap-1.5">
              {section.entries.map((entry) => (
                <li key={entry.action} className="flex items-center justify-between text-sm">
                  <span>{entry.action}</span>
                  <kbd className="rounded bg-muted px-1.5 py-0.5 font-mono text-xs">{entry.keys}</kbd>
                </li>
              ))}
            </ul>
          </section>
        ))}
      </div>
    </Dialog>
  );
}
