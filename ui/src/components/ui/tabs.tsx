// A tab strip: arrow keys move between the triggers and wrap at the ends, and a trigger that takes the
// focus becomes the active tab.
import * as TabsPrimitive from "@radix-ui/react-tabs";
import type { ComponentProps } from "react";
import { focusRingClass } from "../../lib/a11y";
import { joinClassNames } from "../../lib/join-class-names";

export function Tabs(props: ComponentProps<typeof TabsPrimitive.Root>) {
  return <TabsPrimitive.Root activationMode="automatic" {...props} />;
}

export function TabsList({ className, ...props }: ComponentProps<typeof TabsPrimitive.List>) {
  return <TabsPrimitive.List loop className={joinClassNames("flex items-center gap-1", className)} {...props} />;
}

export function TabsTrigger({ className, ...props }: ComponentProps<typeof TabsPrimitive.Trigger>) {
  return (
    <TabsPrimitive.Trigger
      className={joinClassNames(
        "inline-flex shrink-0 items-center gap-2 border-b-2 border-transparent px-3 py-2 text-sm font-medium text-muted-foreground transition-colors hover:text-foreground",
        // The selected state by its ARIA attribute: a tooltip around a trigger sets its own data-state.
        "aria-selected:border-primary aria-selected:bg-muted aria-selected:text-foreground",
        focusRingClass,
        className,
      )}
      {...props}
    />
  );
}

/** The panel of one tab; it exists only while its tab is active. */
export function TabsContent({ className, ...props }: ComponentProps<typeof TabsPrimitive.Content>) {
  return <TabsPrimitive.Content className={joinClassNames("outline-none", className)} {...props} />;
}
