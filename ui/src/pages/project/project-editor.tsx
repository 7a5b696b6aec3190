import { useParams } from "react-router";
import { PlaceholderPage } from "../../components/placeholder-page";

/** The route "/project/:id": one project's workspace. */
export function ProjectEditorPage() {
  const { id } = useParams();
  return (
    <PlaceholderPage title="Project" testId="project-editor-page">
      <p className="text-sm text-muted-foreground">{id}</p>
    </PlaceholderPage>
  );
}
