// The interface's standard modal dialog: centred, a "Close" button in the top right corner, and
// closed by Escape or a click outside. Focus stays inside while it is open and goes back to the
// control that opened it when it closes. A dialog that opens by itself (an answer or a check that
// ends while the writer works elsewhere) first waits beside the page: it shows, but the page under
// it works as without it and the writer's keys (Escape too) stay where they are typed. A click on
// it or Tab takes the writer in, and from then on it is the usual modal dialog.
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { createContext, useCallback, useContext, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useFocusTrapEntry } from "../../hooks/use-focus-trap";
import { focusRingClass } from "../../lib/a11y";
import { joinClassNames } from "../../lib/join-class-names";

export interface DialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The heading: a text, or a text with an icon. */
  title: ReactNode;
  description?: ReactNode;
  className?: string;
  /**
   * Where the focus goes when the dialog closes, when not to the element that held it as the
   * dialog opened (e.g. a menu entry that is gone by then).
   */
  returnFocusTo?: () => HTMLElement | null | undefined;
  /**
   * The dialog may open without the writer asking at that moment. It then waits: the focus stays
   * where it is, no backdrop covers the page, and neither a click on the page nor Escape closes it,
   * so nothing it offers (an AI edit to review, characters to name) is thrown away unseen. Once the
   * writer turns to it (a click on it, or Tab into it) it is modal; even then a click outside does
   * not close it, only its own buttons and Escape do.
   */
  opensByItself?: boolean;
  children: ReactNode;
}

// True inside a dialog that opened by itself and waits for the writer to turn to it.
const WaitingContext = createContext(false);

/**
 * Whether the calling dialog content waits outside the writer's focus: a control that takes the
 * focus as it appears (autoFocus) leaves it where the writer is typing while this is true.
 */
export function useDialogWaits(): boolean {
  return useContext(WaitingContext);
}

/** The element that holds the focus; null when nothing does (the page body). */
function focusedElement(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

const overlayClass =
  "fixed inset-0 z-50 bg-black/60 data-[state=open]:animate-in data-[state=open]:fade-in-0 data-[state=closed]:animate-out data-[state=closed]:fade-out-0";

export function Dialog({ open, onOpenChange, title, description, className, returnFocusTo, opensByItself = false, children }: DialogProps) {
  // Taken before the dialog moves the focus inside: layout effects run before Radix focuses. For a
  // dialog that waited, where the writer was as they turned to it.
  const opener = useRef<HTMLElement | null>(null);
  const content = useRef<HTMLDivElement>(null);
  // Whether the writer has turned to a dialog that opened by itself; a ref too, for its closing.
  const [entered, setEntered] = useState(false);
  const enteredRef = useRef(false);
  const waiting = opensByItself && open && !entered;
  useLayoutEffect(() => {
    if (!open) {
      setEntered(false);
      return;
    }
    opener.current = focusedElement();
    enteredRef.current = false;
  }, [open]);
  const enter = useCallback((from: Element | null) => {
    if (from instanceof HTMLElement && !enteredRef.current) opener.current = from;
    enteredRef.current = true;
    setEntered(true);
  }, []);
  useFocusTrapEntry(content, waiting, enter);

  const keepWritersFocus = (event: Event) => {
    if (opensByItself) event.preventDefault();
  };

  const restoreFocus = (event: Event) => {
    const target = returnFocusTo?.() ?? opener.current;
    opener.current = null;
    // Closed while it waited: the focus is where the writer put it since.
    if (opensByItself && !enteredRef.current) {
      event.preventDefault();
      return;
    }
    if (target && target.isConnected) {
      event.preventDefault();
      target.focus({ preventScroll: true });
    }
  };

  return (
    // One that opens by itself is never Radix's modal dialog (that would block the page while it
    // waits, and switching would build its content anew): once the writer is in, its own backdrop
    // takes the clicks outside and Radix's focus loop keeps Tab inside.
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange} modal={!opensByItself}>
      <DialogPrimitive.Portal>
        {opensByItself ? (
          // There from the start, under the content, and shown once the writer is in.
          <div aria-hidden="true" hidden={waiting} data-state="open" data-testid="dialog-backdrop" className={overlayClass} />
        ) : (
          <DialogPrimitive.Overlay className={overlayClass} />
        )}
        <DialogPrimitive.Content
          {...(description ? {} : { "aria-describedby": undefined })}
          ref={content}
          aria-modal={opensByItself ? !waiting : undefined}
          onOpenAutoFocus={keepWritersFocus}
          onEscapeKeyDown={waiting ? (event) => event.preventDefault() : undefined}
          onInteractOutside={opensByItself ? (event) => event.preventDefault() : undefined}
          onCloseAutoFocus={restoreFocus}
          className={joinClassNames(
            "fixed top-1/2 left-1/2 z-50 grid w-[calc(100%-2rem)] max-w-lg min-w-0 -translate-x-1/2 -translate-y-1/2 gap-4 rounded-lg border bg-card p-6 text-card-foreground shadow-lg",
            "data-[state=open]:animate-in data-[state=open]:fade-in-0 data-[state=open]:zoom-in-95",
            className,
          )}
        >
          <div className="flex flex-col gap-1.5 pr-6">
            <DialogPrimitive.Title className="flex min-w-0 items-center gap-2 text-lg leading-tight font-semibold [overflow-wrap:anywhere]">{title}</DialogPrimitive.Title>
            {description ? (
              <DialogPrimitive.Description className="min-w-0 text-sm text-muted-foreground [overflow-wrap:anywhere]">{description}</DialogPrimitive.Description>
            ) : null}
          </div>
          <WaitingContext.Provider value={waiting}>{children}</WaitingContext.Provider>
          <DialogPrimitive.Close
            className={joinClassNames(
              "absolute top-4 right-4 rounded-sm opacity-70 transition-opacity hover:opacity-100",
              focusRingClass,
            )}
          >
            <X className="h-4 w-4" aria-hidden="true" />
            <span className="sr-only">Close</span>
          </DialogPrimitive.Close>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
