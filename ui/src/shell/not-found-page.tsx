import { FileQuestion } from "lucide-react";
import { useNavigate } from "react-router";
import { Button } from "../components/ui/button";

/** What the route "*" shows: an address that matches none of the interface's routes. */
export function NotFoundPage() {
  const navigate = useNavigate();
  return (
    <div className="flex min-h-[calc(100vh-4rem)] items-center justify-center p-8">
      <div className="w-full max-w-[28rem] rounded-lg border bg-card text-card-foreground shadow-sm">
        <div className="flex flex-col items-center gap-4 py-12 text-center">
          <div className="rounded-full bg-muted p-4">
            <FileQuestion className="h-8 w-8 text-muted-foreground" aria-hidden="true" />
          </div>
          <h1 className="text-[1.25rem] font-semibold">Page not found</h1>
          <p className="text-sm text-muted-foreground">The page you're looking for doesn't exist or has been moved.</p>
          <Button onClick={() => navigate("/")}>Back to Dashboard</Button>
        </div>
      </div>
    </div>
  );
}
