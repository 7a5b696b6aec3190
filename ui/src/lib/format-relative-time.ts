import { formatDate } from "./format-date";

/** A short age of a timestamp: "just now", "{m}m ago", "{h}h ago", "{d}d ago", then the date. */
export function formatRelativeTime(timestamp: string | number | Date, now: number = Date.now()): string {
  const elapsed = now - new Date(timestamp).getTime();
  const seconds = Math.floor(elapsed / 1000);
  const minutes = Math.floor(seconds / 60);
  const hours = Math.floor(minutes / 60);
  const days = Math.floor(hours / 24);
  if (days > 7) return formatDate(timestamp);
  if (days > 0) return `${days}d ago`;
  if (hours > 0) return `${hours}h ago`;
  if (minutes > 0) return `${minutes}m ago`;
  return "just now";
}
