// The frame's menus: a chosen item reaches the page as the "menu-action" event with the item's id.
import { listen } from "../transport";

export const MENU_ACTION_EVENT = "menu-action";

/** Calls `handler` with the id of every menu item chosen; resolves with the function that stops it. */
export function onMenuAction(handler: (id: unknown) => void): Promise<() => void> {
  return listen<unknown>(MENU_ACTION_EVENT, handler);
}
