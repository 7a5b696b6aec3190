// The dialogs of the Draft tab's AI actions: the review of a proposed edit, the custom selection
// edit, naming the walk-on characters the model left as placeholders, and the writing coach. The
// review and the naming come when the model answers, whatever the writer does by then: they open
// by themselves, leaving the focus in the text the writer may be typing in another chapter.
import { Loader2 } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Button } from "../../../components/ui/button";
import { Dialog } from "../../../components/ui/dialog";
import { Input } from "../../../components/ui/input";
import { joinClassNames } from "../../../lib/join-class-names";
import { countWords } from "../../../lib/word-count";
import type { PlaceholderItem } from "./ai-cleanup";
import { useDraftAi } from "./draft-ai";
import type { EditorSelection } from "./draft-provider";
import { reviewBody, staleProposalText, wordDelta, type DiffPiece, type Proposal } from "./proposal";

/** The review shows prose in a serif face, whatever font the editor uses. */
const REVIEW_FONT = "Georgia, 'Times New Roman', serif";

export function Badge({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <span className={joinClassNames("inline-flex shrink-0 items-center rounded-full border px-2 py-0.5 text-xs font-medium", className)}>
      {children}
    </span>
  );
}

function Pieces({ pieces }: { pieces: DiffPiece[] }) {
  return (
    <>
      {pieces.map((piece, at) =>
        piece.kind === "added" ? (
          <ins key={at} data-diff="added" className="rounded-sm bg-success/25 text-foreground no-underline">
            {piece.text}
          </ins>
        ) : piece.kind === "removed" ? (
          <del key={at} data-diff="removed" className="rounded-sm bg-destructive/20 text-foreground line-through decoration-destructive">
            {piece.text}
          </del>
        ) : (
          <span key={at}>{piece.text}</span>
        ),
      )}
    </>
  );
}

function ReviewContent({ proposal }: { proposal: Proposal }) {
  const body = reviewBody(proposal);
  const faded = "text-muted-foreground";
  if (body.kind === "insert") {
    return (
      <>
        <span className={faded}>
          {body.beforeCut ? "…" : ""}
          {body.before}
        </span>
        <span className="my-2 block text-center font-sans text-xs tracking-wide text-muted-foreground uppercase">— new content below —</span>
        <ins data-diff="added" className="rounded-sm bg-success/25 text-foreground no-underline">
          {body.inserted}
        </ins>
      </>
    );
  }
  const visible = body.pieces.some((p) => p.kind !== "same");
  if (!visible) return <span className={joinClassNames("font-sans", faded)}>No visible changes.</span>;
  if (body.kind === "whole") return <Pieces pieces={body.pieces} />;
  return (
    <>
      <span className={faded}>
        {body.beforeCut ? "…" : ""}
        {body.before}
      </span>
      <Pieces pieces={body.pieces} />
      <span className={faded}>
        {body.after}
        {body.afterCut ? "…" : ""}
      </span>
    </>
  );
}

export function ReviewDialog() {
  const { pendingProposal: proposal, proposalBase, proposalTitle, aiWorking, accepting, ops } = useDraftAi();
  const busy = aiWorking || accepting;
  // An edit made on a text the chapter no longer holds (a fix, a restore) or for a deleted chapter
  // is shown, never applied.
  const stale = proposalBase === "changed" || proposalBase === "gone" ? staleProposalText(proposalBase, proposalTitle) : null;
  const description = proposal
    ? `${
        proposal.isInsertOnly
          ? "The AI proposes adding new content. Review below and choose Accept or Reject."
          : "Review the proposed changes. Accept to commit, Reject to discard. A snapshot will be saved before any accepted edit."
      } (word count: ${wordDelta(proposal)})`
    : undefined;
  return (
    <Dialog
      open={proposal !== null}
      onOpenChange={(open) => {
        if (!open && !accepting) ops.rejectPendingProposal();
      }}
      title={
        <>
          Review AI edit
          {proposal ? <Badge className="border-ai/40 bg-ai/10 text-ai-strong">{proposal.displayLabel}</Badge> : null}
        </>
      }
      description={description}
      className="max-w-3xl"
      opensByItself
    >
      {proposal ? (
        <>
          {stale ? (
            <p role="alert" className="rounded-md border border-warning/50 bg-warning/10 px-3 py-2 text-sm text-foreground">
              {stale}
            </p>
          ) : null}
          <div
            data-testid="review-diff"
            className="max-h-[55vh] overflow-y-auto rounded-md border bg-background p-4 text-base leading-relaxed whitespace-pre-wrap [overflow-wrap:anywhere]"
            style={{ fontFamily: REVIEW_FONT }}
          >
            <ReviewContent proposal={proposal} />
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <Button variant="link" size="sm" className="px-0" onClick={ops.reportPendingProposal}>
              Report this response
            </Button>
            <span className="ml-auto" />
            <Button variant="outline" disabled={busy} onClick={ops.rejectPendingProposal}>
              Reject
            </Button>
            <Button disabled={busy || proposalBase !== "current"} onClick={() => void ops.acceptPendingProposal()}>
              {busy ? "Applying..." : "Accept"}
            </Button>
          </div>
        </>
      ) : null}
    </Dialog>
  );
}

export function CustomEditDialog({ selection }: { selection: EditorSelection | null }) {
  const { customOpen, customText, aiWorking, ops } = useDraftAi();
  const words = selection ? countWords(selection.text) : 0;
  const ready = customText.trim() !== "" && !aiWorking;
  const apply = () => {
    if (ready) void ops.handleSceneSurgery("custom", customText.trim());
  };
  return (
    <Dialog
      open={customOpen}
      onOpenChange={ops.setCustomOpen}
      title="Custom Edit"
      description={`Describe what you want to do with the selected text (${words} words).`}
    >
      <Input
        aria-label="Custom edit"
        autoFocus
        value={customText}
        placeholder="e.g., Make it more suspenseful, add internal conflict..."
        onChange={(event) => ops.setCustomText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            apply();
          }
        }}
      />
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={() => ops.setCustomOpen(false)}>
          Cancel
        </Button>
        <Button disabled={!ready} onClick={apply}>
          {aiWorking ? "Working..." : "Apply"}
        </Button>
      </div>
    </Dialog>
  );
}

function PlaceholderCard({ item, created }: { item: PlaceholderItem; created: string | null }) {
  const { ops } = useDraftAi();
  const [name, setName] = useState("");
  const [creating, setCreating] = useState(false);
  const create = async () => {
    if (creating) return;
    setCreating(true);
    try {
      await ops.createFromPlaceholder(item.role, name);
    } finally {
      setCreating(false);
    }
  };
  return (
    <li className="flex flex-col gap-2 rounded-md border p-3">
      <div className="flex flex-wrap items-center gap-2">
        <code className="rounded bg-muted px-1.5 py-0.5 text-xs [overflow-wrap:anywhere]">[NEW_CHARACTER:{item.role}]</code>
        {item.count > 1 ? <span className="text-xs text-muted-foreground">{item.count} mentions</span> : null}
      </div>
      {created !== null ? (
        <p className="text-sm text-success-strong">Created — “{created}” replaces every mention</p>
      ) : (
        <div className="flex gap-2">
          <Input
            aria-label={`Name for the ${item.role}`}
            value={name}
            placeholder={`Name for the ${item.role}...`}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter" && name.trim() !== "") {
                event.preventDefault();
                void create();
              }
            }}
          />
          <Button disabled={creating} onClick={() => void create()}>
            {creating ? "Creating..." : "Create"}
          </Button>
        </div>
      )}
    </li>
  );
}

export function PlaceholderDialog() {
  const { placeholderQueue: queue, ops } = useDraftAi();
  const created = queue?.named ?? {};
  const items = queue?.items ?? [];
  const done = items.filter((item) => created[item.role.toLowerCase()] !== undefined).length;
  return (
    <Dialog
      open={items.length > 0}
      onOpenChange={(open) => !open && ops.closePlaceholderQueue()}
      title={
        <>
          Name the AI&apos;s new characters
          <Badge>
            {done} of {items.length} resolved
          </Badge>
        </>
      }
      description="The AI used placeholders for unnamed walk-on characters. Give each one a real name to create them and replace every mention in the text, or skip to leave the placeholder in place."
      className="max-w-xl"
      opensByItself
    >
      <ul className="flex max-h-[50vh] flex-col gap-2 overflow-y-auto">
        {items.map((item) => {
          const key = item.role.toLowerCase();
          return (
            <PlaceholderCard key={key} item={item} created={created[key] ?? null} />
          );
        })}
      </ul>
      <div className="flex justify-end">
        <Button variant={done === items.length ? "primary" : "outline"} onClick={ops.closePlaceholderQueue}>
          {done === items.length ? "Done" : "Skip the rest"}
        </Button>
      </div>
    </Dialog>
  );
}

export function CoachDialog() {
  const { coach, ops } = useDraftAi();
  return (
    <Dialog open={coach.open} onOpenChange={(open) => !open && ops.closeCoach()} title="Writing Coach" className="max-w-2xl">
      <div className="max-h-[60vh] overflow-y-auto text-sm leading-relaxed whitespace-pre-wrap [overflow-wrap:anywhere]">
        {coach.loading ? (
          <span role="status" className="flex items-center gap-2 text-muted-foreground">
            <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" />
            Thinking...
          </span>
        ) : (
          coach.text
        )}
      </div>
      <div className="flex justify-end">
        <Button variant="outline" onClick={ops.closeCoach}>
          Close
        </Button>
      </div>
    </Dialog>
  );
}
