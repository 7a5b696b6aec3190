// The six rule categories in the order of the tab strip, with their labels, icons and icon colours.
import { CircleCheck, MapIcon, Tag, User, Zap, type LucideIcon } from "lucide-react";
import type { ConsistencyCategory } from "../../../core/records/consistency-items";

export interface CategoryInfo {
  value: ConsistencyCategory;
  label: string;
  icon: LucideIcon;
  colour: string;
}

export const CATEGORIES: readonly CategoryInfo[] = [
  { value: "CHARACTER", label: "Characters", icon: User, colour: "text-info-strong" },
  { value: "LOCATION", label: "Locations", icon: MapIcon, colour: "text-success-strong" },
  { value: "EVENT", label: "Events", icon: Zap, colour: "text-warning-strong" },
  { value: "RULE", label: "Rules", icon: CircleCheck, colour: "text-primary" },
  { value: "ITEM", label: "Items", icon: Tag, colour: "text-ai-strong" },
  { value: "CUSTOM", label: "Custom", icon: Tag, colour: "text-pink-500" },
];

export const isCategory = (value: string): value is ConsistencyCategory => CATEGORIES.some((c) => c.value === value);
