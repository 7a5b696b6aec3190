import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

/**
 * The class-name function of every screen: joins texts, lists and name-to-condition maps, drops
 * false and empty parts, and of two utility classes that set the same property keeps the later one.
 */
export function joinClassNames(...parts: ClassValue[]): string {
  return twMerge(clsx(parts));
}
