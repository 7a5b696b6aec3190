import { Toaster } from "sonner";

/**
 * The notices of every screen: bottom right, coloured by kind, 4 seconds unless a notice says
 * otherwise, at most three at once, always in their own light scheme whatever the theme. They stand
 * above the Quick Capture button in the same corner.
 */
export function NotificationArea() {
  return <Toaster position="bottom-right" richColors theme="light" duration={4000} visibleToasts={3} offset={{ right: 24, bottom: 84 }} />;
}
