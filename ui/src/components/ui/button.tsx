import type { ButtonHTMLAttributes } from "react";
import { focusRingClass } from "../../lib/a11y";
import { joinClassNames } from "../../lib/join-class-names";

export type ButtonVariant = "primary" | "outline" | "ghost" | "link";
export type ButtonSize = "default" | "sm" | "icon";

const variants: Record<ButtonVariant, string> = {
  primary: "bg-primary text-primary-foreground hover:bg-primary/90",
  outline: "border border-input bg-background hover:bg-accent hover:text-accent-foreground",
  ghost: "hover:bg-accent hover:text-accent-foreground",
  link: "text-muted-foreground underline-offset-4 hover:underline",
};

const sizes: Record<ButtonSize, string> = {
  default: "h-9 px-4 py-2",
  sm: "h-8 px-3 text-xs",
  icon: "h-9 w-9",
};

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: ButtonSize;
}

/** The interface's standard button. */
export function Button({ variant = "primary", size = "default", className, type = "button", ...props }: ButtonProps) {
  return (
    <button
      type={type}
      className={joinClassNames(
        "inline-flex items-center justify-center gap-2 rounded-md text-sm font-medium whitespace-nowrap transition-colors disabled:pointer-events-none disabled:opacity-50",
        focusRingClass,
        variants[variant],
        sizes[size],
        className,
      )}
      {...props}
    />
  );
}
