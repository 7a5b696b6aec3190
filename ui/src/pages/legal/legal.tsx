// The route "/legal/:doc" (the key may be absent): one of the built-in legal documents, with a way back to the settings.
import { ArrowLeft } from "lucide-react";
import { useNavigate, useParams } from "react-router";
import { Button } from "../../components/ui/button";
import { findLegalDocument } from "./legal-documents";
import { renderLegalText } from "./legal-markup";

export const DOCUMENT_NOT_FOUND = "Document not found.";

export function LegalPage() {
  const { doc } = useParams();
  const navigate = useNavigate();
  const text = findLegalDocument(doc);
  if (text === null) {
    return (
      <div className="flex h-full items-center justify-center p-6 text-muted-foreground" data-testid="legal-page">
        <p>{DOCUMENT_NOT_FOUND}</p>
      </div>
    );
  }
  return (
    // Keyed by the document, so switching from one to the other starts at the top again.
    <div key={doc} className="scrollbar-thin h-[calc(100vh-2rem)] overflow-y-auto" data-testid="legal-page">
      <article className="mx-auto max-w-3xl px-6 py-8">
        <Button
          variant="ghost"
          size="sm"
          className="mb-4 text-muted-foreground"
          onClick={() => navigate("/settings")}
        >
          <ArrowLeft className="h-4 w-4" aria-hidden="true" />
          Back
        </Button>
        {renderLegalText(text)}
      </article>
    </div>
  );
}
