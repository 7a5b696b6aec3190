// One step of a running tour: a backdrop, the highlighted anchor and a small dialog beside it. The
// dialog is placed once the anchor has been scrolled into view, so it sits next to where the anchor
// ends up rather than where it was. A tour that starts by itself (the dashboard's, on a first start)
// first waits beside the page: no backdrop, the focus and the writer's keys (Escape too) stay where
// they are, and the page works as without it. A click on it or Tab takes the writer in, and from
// then on it is the usual tour step: backdrop, Escape ends it, Tab stays inside.
import { X } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { Button } from "../ui/button";
import { WaitingLayer } from "../ui/waiting-layer";
import { isInView, placePopover } from "./tour-placement";
import type { TourStep } from "./tour-steps";

export interface TourPopoverProps {
  step: TourStep;
  index: number;
  count: number;
  /** The tour started without the writer asking at that moment: it waits until they turn to it. */
  opensByItself?: boolean;
  onNext: () => void;
  onFinish: () => void;
}

// The longest a smooth scroll is waited for when the engine never reports its end.
const SCROLL_SETTLE_MS = 1000;

function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;
}

function viewport() {
  return { width: window.innerWidth, height: window.innerHeight };
}

export function TourPopover({ step, index, count, opensByItself = false, onNext, onFinish }: TourPopoverProps) {
  const [position, setPosition] = useState<{ top: number; left: number } | null>(null);
  const dialogRef = useRef<HTMLDivElement>(null);
  const [waiting, setWaiting] = useState(opensByItself);
  const enter = useCallback(() => setWaiting(false), []);
  const onNextRef = useRef(onNext);
  const onFinishRef = useRef(onFinish);
  useEffect(() => {
    onNextRef.current = onNext;
    onFinishRef.current = onFinish;
  });
  const finishByKey = useCallback(() => onFinishRef.current(), []);

  // The element that had the focus gets it back when the tour ends.
  useEffect(() => {
    const before = document.activeElement;
    return () => {
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);

  useEffect(() => {
    setPosition(null);
    const anchor = [...document.querySelectorAll<HTMLElement>("[data-tour]")].find(
      (element) => element.dataset.tour === step.target,
    );
    if (!anchor) {
      onNextRef.current();
      return;
    }
    let placed = false;
    const place = () => {
      if (placed) return;
      placed = true;
      cleanupWait();
      setPosition(placePopover(anchor.getBoundingClientRect(), step.placement ?? "bottom", viewport()));
      anchor.classList.add("tour-highlight");
    };
    const settle = setTimeout(place, SCROLL_SETTLE_MS);
    const onScrollEnd = () => place();
    const cleanupWait = () => {
      clearTimeout(settle);
      window.removeEventListener("scrollend", onScrollEnd, true);
    };
    const reduced = prefersReducedMotion();
    const needsScroll = !isInView(anchor.getBoundingClientRect(), viewport());
    anchor.scrollIntoView?.({ block: "nearest", inline: "nearest", behavior: reduced ? "auto" : "smooth" });
    let frame = 0;
    if (!needsScroll || reduced) frame = requestAnimationFrame(place);
    else window.addEventListener("scrollend", onScrollEnd, true);
    return () => {
      cancelAnimationFrame(frame);
      cleanupWait();
      anchor.classList.remove("tour-highlight");
    };
  }, [step]);

  // Each step shown offers its Next button the focus once the writer is in the tour; while it
  // waits, keys meant for the page must not reach its buttons (a space would press Next).
  useEffect(() => {
    const dialog = dialogRef.current;
    if (!position || !dialog || waiting || dialog.contains(document.activeElement)) return;
    dialog.querySelector<HTMLButtonElement>("[data-tour-next]")?.focus();
  }, [position, index, waiting]);

  const last = index >= count - 1;
  const titleId = "tour-step-title";
  const contentId = "tour-step-content";
  // Escape ends it and Tab stays inside once the writer is in it.
  return createPortal(
    <WaitingLayer surface={dialogRef} entered={!waiting} onEnter={enter} onEscape={finishByKey}>
      {waiting ? null : (
        <div aria-hidden="true" className="fixed inset-0 z-[9998] bg-black/30" onClick={onFinish} data-testid="tour-backdrop" />
      )}
      <div
        ref={dialogRef}
        role="dialog"
        aria-modal={!waiting}
        aria-labelledby={titleId}
        aria-describedby={contentId}
        data-testid="tour-popover"
        style={position ? { top: position.top, left: position.left } : { visibility: "hidden", top: 0, left: 0 }}
        className="fixed z-[9999] w-80 rounded-lg border bg-popover p-4 text-popover-foreground shadow-lg"
      >
        <div className="flex items-start justify-between gap-2">
          <h2 id={titleId} className="text-sm font-semibold">
            {step.title}
          </h2>
          <Button variant="ghost" size="icon" className="h-6 w-6" aria-label="Close tour" onClick={onFinish}>
            <X className="h-4 w-4" />
          </Button>
        </div>
        <p id={contentId} className="mt-1 mb-4 text-sm text-muted-foreground">
          {step.content}
        </p>
        <div className="flex items-center justify-between">
          <span className="text-xs text-muted-foreground">
            {index + 1} of {count}
          </span>
          <div className="flex gap-2">
            <Button variant="ghost" size="sm" onClick={onFinish}>
              Skip
            </Button>
            <Button data-tour-next="" size="sm" onClick={onNext}>
              {last ? "Done" : "Next"}
            </Button>
          </div>
        </div>
      </div>
    </WaitingLayer>,
    document.body,
  );
}
