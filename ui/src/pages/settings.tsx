// Placeholder until the settings page is built; it proves on-demand loading of page code.
export default function SettingsPage() {
  return <section data-testid="settings-page">Settings</section>;
}
