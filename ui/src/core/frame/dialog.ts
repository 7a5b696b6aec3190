// The frame's file dialogs: the person chooses a path, or cancels.
import { invoke } from "../transport";

/** One entry of a dialog's type list: a name and the extensions it shows (without dots). */
export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenFileOptions {
  title: string;
  filters?: FileFilter[];
}

/** Asks for one existing file; the chosen path, or null when the dialog was cancelled. */
export function openFileDialog({ title, filters = [] }: OpenFileOptions): Promise<string | null> {
  return invoke<string | null>("frame/dialog_open", { title, filters, multiple: false });
}

export interface SaveFileOptions {
  title: string;
  /** The suggested file name or path. */
  defaultPath?: string;
  filters?: FileFilter[];
}

/** Asks where to save a file; the chosen path, or null when the dialog was cancelled. */
export function saveFileDialog({ title, defaultPath = "", filters = [] }: SaveFileOptions): Promise<string | null> {
  return invoke<string | null>("frame/dialog_save", { title, defaultPath, filters });
}

/** Asks for one existing folder; the chosen path, or null when the dialog was cancelled. */
export function openFolderDialog({ title }: { title: string }): Promise<string | null> {
  return invoke<string | null>("frame/dialog_open", { title, directory: true, multiple: false });
}
