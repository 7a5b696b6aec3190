// The dashboard before the first book: a welcome card whose button starts a new project.
import { Plus, Sparkles } from "lucide-react";
import { Button } from "../../components/ui/button";

export function EmptyState({ onCreate }: { onCreate: () => void }) {
  return (
    <div className="flex flex-col items-center gap-4 rounded-2xl border-2 border-dashed bg-card/50 px-6 py-16 text-center">
      <div className="flex h-14 w-14 items-center justify-center rounded-full bg-primary/10 text-primary">
        <Sparkles className="h-7 w-7" aria-hidden="true" />
      </div>
      <h2 className="font-serif text-xl font-semibold">No projects yet</h2>
      <p className="max-w-sm text-sm leading-relaxed text-muted-foreground">
        Create your first fiction writing project and start building your story with AI-powered tools.
      </p>
      <Button onClick={onCreate}>
        <Plus className="h-4 w-4" aria-hidden="true" />
        Create Your First Project
      </Button>
    </div>
  );
}
