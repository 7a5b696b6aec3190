import { PlaceholderPage } from "../../components/placeholder-page";

/** The route "/guide". */
export function UserGuidePage() {
  return <PlaceholderPage title="User Guide" testId="user-guide-page" />;
}
