// The interface's text fields, text areas and plain selects, in one look.
import type { ComponentProps } from "react";
import { joinClassNames } from "../../lib/join-class-names";

const fieldClass =
  "w-full rounded-md border border-input bg-background px-3 text-sm shadow-xs transition-colors placeholder:text-muted-foreground/80 focus-visible:border-ring focus-visible:ring-2 focus-visible:ring-ring/30 focus-visible:outline-none disabled:cursor-not-allowed disabled:opacity-50";

// Fields a writer types words into: each takes the direction of its own first letters, so Arabic or
// Hebrew runs right to left while English beside it stays left to right.
const WORD_TYPES = new Set(["text", "search"]);

export function Input({ className, type = "text", ...props }: ComponentProps<"input">) {
  return (
    <input
      type={type}
      dir={WORD_TYPES.has(type) ? "auto" : undefined}
      className={joinClassNames(fieldClass, "h-9 py-1", className)}
      {...props}
    />
  );
}

export function Textarea({ className, ...props }: ComponentProps<"textarea">) {
  return <textarea dir="auto" className={joinClassNames(fieldClass, "min-h-16 resize-y py-2 leading-relaxed", className)} {...props} />;
}

export function Select({ className, ...props }: ComponentProps<"select">) {
  return <select className={joinClassNames(fieldClass, "h-9 py-1 pr-8", className)} {...props} />;
}

export function Label({ className, ...props }: ComponentProps<"label">) {
  return <label className={joinClassNames("text-sm leading-none font-medium", className)} {...props} />;
}
