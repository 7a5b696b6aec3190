import { PlaceholderPage } from "../../components/placeholder-page";

/** The route "/settings". */
export function SettingsPage() {
  return <PlaceholderPage title="Settings" testId="settings-page" />;
}
