// The notices of every screen: the one place that shows them (NotificationArea) and the one way
// to raise them (`notify`). Nothing else in the interface talks to the notice library.
import { Toaster, toast } from "sonner";

/** How one notice shows: an id replaces an earlier notice with the same id. */
export interface NoticeOptions {
  id?: string;
  description?: string;
  /** In milliseconds; 4 seconds when left out. */
  duration?: number;
  /** One button on the notice, e.g. Undo. */
  action?: { label: string; onClick: () => void };
}

export const notify = {
  /** A plain notice. */
  message: (text: string, options?: NoticeOptions) => void toast(text, options),
  /** A notice that something worked. */
  success: (text: string, options?: NoticeOptions) => void toast.success(text, options),
  /** A notice that tells something without good or bad news. */
  info: (text: string, options?: NoticeOptions) => void toast.info(text, options),
  /** A notice that something worked only in part, or needs a second look. */
  warning: (text: string, options?: NoticeOptions) => void toast.warning(text, options),
  /** A notice that something failed. */
  error: (text: string, options?: NoticeOptions) => void toast.error(text, options),
  /** Takes every notice down at once. */
  dismissAll: () => void toast.dismiss(),
};

// A long title or description is cut to a few lines (and breaks inside a long word), so a notice
// never grows past the window and its button stays in reach.
const CLAMPED = "line-clamp-3 [overflow-wrap:anywhere]";

/**
 * Where notices show: bottom right, coloured by kind, 4 seconds unless a notice says otherwise, at
 * most three at once, always in their own light scheme whatever the theme. They stand above the
 * Quick Capture button in the same corner.
 */
export function NotificationArea() {
  return (
    <Toaster
      position="bottom-right"
      richColors
      theme="light"
      duration={4000}
      visibleToasts={3}
      offset={{ right: 24, bottom: 84 }}
      toastOptions={{ classNames: { title: CLAMPED, description: CLAMPED, content: "min-w-0" } }}
    />
  );
}
