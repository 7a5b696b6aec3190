// The review charts' look: theme colours and text sizes that follow the interface size.
import type { CSSProperties } from "react";

export const chartColor = (n: 1 | 2 | 3 | 4 | 5) => `hsl(var(--chart-${n}))`;
export const axisColor = "hsl(var(--muted-foreground))";

/** The tooltip box of every review chart, its text a fixed fraction of the root font size. */
export function tooltipStyle(rootFontSize: number): CSSProperties {
  return {
    background: "hsl(var(--popover))",
    border: "1px solid hsl(var(--border))",
    borderRadius: 6,
    color: "hsl(var(--popover-foreground))",
    fontSize: rootFontSize * 0.75,
  };
}

export const tooltipTextStyle = (rootFontSize: number): CSSProperties => ({
  color: "hsl(var(--popover-foreground))",
  fontSize: rootFontSize * 0.75,
});
