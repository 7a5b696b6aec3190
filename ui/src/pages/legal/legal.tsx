import { useParams } from "react-router";
import { PlaceholderPage } from "../../components/placeholder-page";

/** The route "/legal/:doc": one legal document. */
export function LegalPage() {
  const { doc } = useParams();
  return (
    <PlaceholderPage title="Legal" testId="legal-page">
      <p className="text-sm text-muted-foreground">{doc}</p>
    </PlaceholderPage>
  );
}
