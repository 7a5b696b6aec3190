// A menu that opens from a button: arrow keys move between items, Enter chooses, Escape closes.
import * as MenuPrimitive from "@radix-ui/react-dropdown-menu";
import { Check, ChevronRight } from "lucide-react";
import type { ComponentProps } from "react";
import { joinClassNames } from "../../lib/join-class-names";

/**
 * Not modal: a modal menu hides the rest of the page from assistive technology while its controls
 * stay focusable, which screen readers trip over. A click outside still closes it.
 */
export function DropdownMenu({ modal = false, ...props }: ComponentProps<typeof MenuPrimitive.Root>) {
  return <MenuPrimitive.Root modal={modal} {...props} />;
}
export const DropdownMenuTrigger = MenuPrimitive.Trigger;

export interface DropdownMenuContentProps extends ComponentProps<typeof MenuPrimitive.Content> {
  /** Yes to style the menu with `className` alone, without the house look. */
  plain?: boolean;
}

export function DropdownMenuContent({ className, sideOffset = 4, plain = false, ...props }: DropdownMenuContentProps) {
  return (
    <MenuPrimitive.Portal>
      <MenuPrimitive.Content
        sideOffset={sideOffset}
        className={
          plain
            ? className
            : joinClassNames(
                "z-50 min-w-44 overflow-hidden rounded-lg border bg-popover p-1 text-popover-foreground shadow-lg",
                "data-[state=open]:animate-in data-[state=open]:fade-in-0 data-[state=open]:zoom-in-95",
                className,
              )
        }
        {...props}
      />
    </MenuPrimitive.Portal>
  );
}

export interface DropdownMenuItemProps extends ComponentProps<typeof MenuPrimitive.Item> {
  destructive?: boolean;
  /** Yes to style the item with `className` alone, without the house look. */
  plain?: boolean;
}

export function DropdownMenuItem({ className, destructive = false, plain = false, ...props }: DropdownMenuItemProps) {
  if (plain) return <MenuPrimitive.Item className={className} {...props} />;
  return (
    <MenuPrimitive.Item
      className={joinClassNames(
        "relative flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-sm outline-none select-none",
        "data-[disabled]:pointer-events-none data-[disabled]:opacity-50 [&_svg]:h-4 [&_svg]:w-4 [&_svg]:shrink-0",
        destructive
          ? "text-destructive data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground"
          : "data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground",
        className,
      )}
      {...props}
    />
  );
}

export const DropdownMenuRadioGroup = MenuPrimitive.RadioGroup;

export interface DropdownMenuRadioItemProps extends ComponentProps<typeof MenuPrimitive.RadioItem> {
  /** Yes to style the entry with `className` alone, without the house look. */
  plain?: boolean;
}

/** One choice of a radio group: checked for assistive technology and marked with a tick. */
export function DropdownMenuRadioItem({ className, plain = false, children, ...props }: DropdownMenuRadioItemProps) {
  return (
    <MenuPrimitive.RadioItem
      className={
        plain
          ? className
          : joinClassNames(
              "relative flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-sm outline-none select-none",
              "data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground [&_svg]:h-4 [&_svg]:w-4 [&_svg]:shrink-0",
              className,
            )
      }
      {...props}
    >
      {children}
      <span className="ml-auto flex h-4 w-4 items-center justify-center pl-2">
        <MenuPrimitive.ItemIndicator>
          <Check aria-hidden="true" />
        </MenuPrimitive.ItemIndicator>
      </span>
    </MenuPrimitive.RadioItem>
  );
}

export function DropdownMenuSeparator({ className, ...props }: ComponentProps<typeof MenuPrimitive.Separator>) {
  return <MenuPrimitive.Separator className={joinClassNames("-mx-1 my-1 h-px bg-border", className)} {...props} />;
}

export const DropdownMenuSub = MenuPrimitive.Sub;

/** An entry that opens a submenu beside the menu (arrow right or hover). */
export function DropdownMenuSubTrigger({ className, children, ...props }: ComponentProps<typeof MenuPrimitive.SubTrigger>) {
  return (
    <MenuPrimitive.SubTrigger
      className={joinClassNames(
        "relative flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-sm outline-none select-none",
        "data-[highlighted]:bg-accent data-[state=open]:bg-accent [&_svg]:h-4 [&_svg]:w-4 [&_svg]:shrink-0",
        className,
      )}
      {...props}
    >
      {children}
      <ChevronRight className="ml-auto" aria-hidden="true" />
    </MenuPrimitive.SubTrigger>
  );
}

export function DropdownMenuSubContent({ className, ...props }: ComponentProps<typeof MenuPrimitive.SubContent>) {
  return (
    <MenuPrimitive.Portal>
      <MenuPrimitive.SubContent
        className={joinClassNames(
          "z-50 min-w-40 overflow-hidden rounded-lg border bg-popover p-1 text-popover-foreground shadow-lg",
          className,
        )}
        {...props}
      />
    </MenuPrimitive.Portal>
  );
}
