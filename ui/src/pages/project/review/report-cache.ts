// The last review report of each project, kept in the web view's session storage: it survives
// switching tabs and projects and is gone when the application restarts. Storage failures (full,
// unavailable, a damaged entry) are ignored: the report is then shown but not kept.
import type { ReviewReport } from "./review-types";

const cacheKey = (projectId: string) => `tallowind:review-report:${projectId}`;

export function readCachedReport(projectId: string): ReviewReport | null {
  try {
    const text = window.sessionStorage.getItem(cacheKey(projectId));
    if (text === null) return null;
    const value: unknown = JSON.parse(text);
    const report = value as ReviewReport | null;
    const usable =
      typeof report === "object" && report !== null && Array.isArray(report.perChapter) && typeof report.project === "object" && report.project !== null;
    return usable ? report : null;
  } catch {
    return null;
  }
}

export function writeCachedReport(projectId: string, report: ReviewReport): void {
  try {
    window.sessionStorage.setItem(cacheKey(projectId), JSON.stringify(report));
  } catch {
    // Not kept; the shown report stays.
  }
}
