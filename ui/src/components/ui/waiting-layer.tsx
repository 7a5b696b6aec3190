// What opens by itself (a dialog with an answer that arrived, the first tour's step) waits beside
// the page until the writer turns to it by a click or Tab, and then holds the focus, Escape and
// Tab as a dialog does. Neither while it waits nor once the writer is in it is it "outside" for a
// dialog the writer opened under it: that one stays open with its text, keeps Escape while this
// waits, and has the focus back when this is answered.
import { DismissableLayerBranch } from "@radix-ui/react-dismissable-layer";
import { FocusScope } from "@radix-ui/react-focus-scope";
import { useEffect, type ReactNode, type RefObject } from "react";
import { RemoveScroll } from "react-remove-scroll";
import { isTabKey, tabWithin, useFocusTrapEntry } from "../../hooks/use-focus-trap";

interface WaitingLayerProps {
  /** The box the writer turns to: the dialog or the tour's step. */
  surface: RefObject<HTMLElement | null>;
  /** Whether the writer has turned to it. */
  entered: boolean;
  /** The writer turned to it, from the element that held the focus (null: nothing did). */
  onEnter: (from: Element | null) => void;
  /** Escape pressed once the writer is in it. */
  onEscape: () => void;
  /** The surface and whatever belongs to it (its backdrop). */
  children: ReactNode;
}

const keep = (event: Event) => event.preventDefault();

/**
 * While the writer is in the surface, the dialog they opened under it keeps neither the focus nor
 * the wheel to itself: its focus trap is paused (a scope stacked on it) and the scroll lock is this
 * surface's. Both give way again when the surface closes.
 */
function HoldLayersBelow({ surface }: { surface: RefObject<HTMLElement | null> }) {
  return (
    <RemoveScroll shards={[surface]}>
      <FocusScope onMountAutoFocus={keep} onUnmountAutoFocus={keep} />
    </RemoveScroll>
  );
}

/** Whether the focus is in a layer opened over `root` (a dialog or a menu opened from it). */
function inLayerOver(root: HTMLElement, active: Element | null): boolean {
  const layer = active?.closest('[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]');
  return !!layer && !root.contains(layer) && (root.compareDocumentPosition(layer) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
}

/** Escape and Tab once the writer is in the surface, ahead of any dialog under it. */
function useEnteredKeys(surface: RefObject<HTMLElement | null>, entered: boolean, onEscape: () => void): void {
  useEffect(() => {
    if (!entered) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      const root = surface.current;
      // Keys in a layer over this one are that layer's.
      if (!root || inLayerOver(root, document.activeElement)) return;
      if (event.key === "Escape" && !event.isComposing) {
        // Not on to a dialog under it, which would close as well.
        event.preventDefault();
        event.stopPropagation();
        onEscape();
      } else if (isTabKey(event)) {
        tabWithin(root, event);
      }
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [surface, entered, onEscape]);
}

export function WaitingLayer({ surface, entered, onEnter, onEscape, children }: WaitingLayerProps) {
  useFocusTrapEntry(surface, !entered, onEnter);
  useEnteredKeys(surface, entered, onEscape);
  return (
    // A branch of every open layer: a click or the focus in here dismisses none of them. Pointer
    // events are its own, also while a modal dialog under it turns them off for the page.
    <DismissableLayerBranch style={{ display: "contents", pointerEvents: "auto" }}>
      {entered ? <HoldLayersBelow surface={surface} /> : null}
      {children}
    </DismissableLayerBranch>
  );
}
