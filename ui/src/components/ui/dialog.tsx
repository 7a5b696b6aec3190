// The interface's standard modal dialog: centred, a "Close" button in the top right corner, and
// closed by Escape or a click outside. Focus stays inside while it is open and goes back to the
// control that opened it when it closes.
import * as DialogPrimitive from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { useLayoutEffect, useRef, type ReactNode } from "react";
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
  children: ReactNode;
}

/** The element that holds the focus; null when nothing does (the page body). */
function focusedElement(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

export function Dialog({ open, onOpenChange, title, description, className, returnFocusTo, children }: DialogProps) {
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
        <DialogPrimitive.Overlay className="fixed inset-0 z-50 bg-black/60 data-[state=open]:animate-in data-[state=open]:fade-in-0 data-[state=closed]:animate-out data-[state=closed]:fade-out-0" />
        <DialogPrimitive.Content
          {...(description ? {} : { "aria-describedby": undefined })}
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
          {children}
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
