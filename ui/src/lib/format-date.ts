const shortDate = new Intl.DateTimeFormat(undefined, { year: "numeric", month: "short", day: "numeric" });

/** The date of a timestamp in the system locale's short form (numeric year, short month, day). */
export function formatDate(timestamp: string | number | Date): string {
  return shortDate.format(new Date(timestamp));
}
