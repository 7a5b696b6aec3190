// The interface's standard modal dialog: centred, a "Close" button in the top right corner, and
// closed by Escape or a click outside. Focus stays inside while it is open and goes back to the
// control that opened it when it closes. A dialog that opens by itself (an answer or a check that
// ends while the writer works elsewhere) first waits beside the page: it shows, but the page under
// it works as without it and the writer's keys (Escape too) stay where they are typed. A click on
// it or Tab takes the writer in, and from then on it is the usual modal dialog.
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { createContext, useCallback, useContext, useId, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { focusRingClass } from "../../lib/a11y";
import { joinClassNames } from "../../lib/join-class-names";
import { WaitingLayer } from "./waiting-layer";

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
   * not close it, only its own buttons and Escape do. A dialog the writer opened under it stays
   * open with its text (components/ui/waiting-layer.tsx).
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

const contentClass = joinClassNames(
  "fixed top-1/2 left-1/2 z-50 grid w-[calc(100%-2rem)] max-w-lg min-w-0 -translate-x-1/2 -translate-y-1/2 gap-4 rounded-lg border bg-card p-6 text-card-foreground shadow-lg",
  "data-[state=open]:animate-in data-[state=open]:fade-in-0 data-[state=open]:zoom-in-95",
);

/** The heading, the body and the "Close" button of either kind of dialog. */
function Inside({ title, description, titleId, descriptionId, children }: Pick<DialogProps, "title" | "description" | "children"> & { titleId?: string; descriptionId?: string }) {
  return (
    <>
      <div className="flex flex-col gap-1.5 pr-6">
        <DialogPrimitive.Title id={titleId} className="flex min-w-0 items-center gap-2 text-lg leading-tight font-semibold [overflow-wrap:anywhere]">
          {title}
        </DialogPrimitive.Title>
        {description ? (
          <DialogPrimitive.Description id={descriptionId} className="min-w-0 text-sm text-muted-foreground [overflow-wrap:anywhere]">
            {description}
          </DialogPrimitive.Description>
        ) : null}
      </div>
      {children}
      <DialogPrimitive.Close className={joinClassNames("absolute top-4 right-4 rounded-sm opacity-70 transition-opacity hover:opacity-100", focusRingClass)}>
        <X className="h-4 w-4" aria-hidden="true" />
        <span className="sr-only">Close</span>
      </DialogPrimitive.Close>
    </>
  );
}

export function Dialog(props: DialogProps) {
  return props.opensByItself ? <WaitingDialog {...props} /> : <ModalDialog {...props} />;
}

function ModalDialog({ open, onOpenChange, title, description, className, returnFocusTo, children }: DialogProps) {
  // Taken before the dialog moves the focus inside: layout effects run before Radix focuses.
  const opener = useRef<HTMLElement | null>(null);
  useLayoutEffect(() => {
    if (open) opener.current = focusedElement();
  }, [open]);

  const restoreFocus = (event: Event) => {
    const target = returnFocusTo?.() ?? opener.current;
    opener.current = null;
    if (target && target.isConnected) {
      event.preventDefault();
      target.focus({ preventScroll: true });
    }
  };

  return (
    <DialogPrimitive.Root open={open} onOpenChange={onOpenChange}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className={overlayClass} />
        <DialogPrimitive.Content
          {...(description ? {} : { "aria-describedby": undefined })}
          onCloseAutoFocus={restoreFocus}
          className={joinClassNames(contentClass, className)}
        >
          <Inside title={title} description={description}>
            {children}
          </Inside>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}

function WaitingDialog(props: DialogProps) {
  // Radix's root only for the context of the title and the close buttons: the box is our own, so
  // that while it waits it is no layer of Radix's that would take Escape from the page.
  return (
    <DialogPrimitive.Root open={props.open} onOpenChange={props.onOpenChange} modal={false}>
      {props.open ? <WaitingBox {...props} /> : null}
    </DialogPrimitive.Root>
  );
}

function WaitingBox({ onOpenChange, title, description, className, returnFocusTo, children }: DialogProps) {
  const content = useRef<HTMLDivElement>(null);
  const [entered, setEntered] = useState(false);
  // Where the writer was as they turned to it, and whether they have: read as it closes.
  const from = useRef<HTMLElement | null>(null);
  const enteredRef = useRef(false);
  const returnTo = useRef(returnFocusTo);
  returnTo.current = returnFocusTo;
  const titleId = useId();
  const descriptionId = useId();

  const enter = useCallback((element: Element | null) => {
    if (enteredRef.current) return;
    enteredRef.current = true;
    from.current = element instanceof HTMLElement ? element : null;
    setEntered(true);
  }, []);
  const close = useCallback(() => onOpenChange(false), [onOpenChange]);

  // Closing gives the focus back to where the writer was as they turned to it; closed while it
  // waited, it moves no focus: the writer has put it where they are working.
  useLayoutEffect(
    () => () => {
      if (!enteredRef.current) return;
      const target = returnTo.current?.() ?? from.current;
      if (target?.isConnected) target.focus({ preventScroll: true });
    },
    [],
  );

  return createPortal(
    <WaitingLayer surface={content} entered={entered} onEnter={enter} onEscape={close}>
      {/* There from the start, under the box, and shown once the writer is in. */}
      <div
        aria-hidden="true"
        hidden={!entered}
        data-state="open"
        data-testid="dialog-backdrop"
        className={overlayClass}
        // A click outside moves no focus out of the dialog.
        onMouseDown={(event) => event.preventDefault()}
      />
      <div
        ref={content}
        role="dialog"
        aria-modal={entered}
        aria-labelledby={titleId}
        aria-describedby={description ? descriptionId : undefined}
        tabIndex={-1}
        data-state="open"
        className={joinClassNames(contentClass, "focus:outline-none", className)}
      >
        <WaitingContext.Provider value={!entered}>
          <Inside title={title} description={description} titleId={titleId} descriptionId={descriptionId}>
            {children}
          </Inside>
        </WaitingContext.Provider>
      </div>
    </WaitingLayer>,
    document.body,
  );
}
