// Whether the import choices (the dashboard's Import button, the New Project dialog's Import card)
// can be chosen. Off until importing manuscripts and backups works; the choices then show disabled.
export const IMPORT_AVAILABLE = false;
