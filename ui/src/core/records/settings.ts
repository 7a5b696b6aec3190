// The settings table's one row as the core sends it.

/** The application settings row. */
export interface Settings {
  theme: string;
  editorFont: string;
  editorFontSize: number;
  autosaveIntervalSeconds: number;
  defaultAiProvider: string;
  ollamaUrl: string;
  ollamaModel: string;
  startMaximized: boolean;
  uiFontSize: number;
  dailyWordGoal: number;
  typewriterMode: boolean;
  aiTimeoutSeconds: number;
  aiTemperatureOverride: number | null;
  aiTopP: number | null;
  onboardingCompleted: boolean;
  createdAt: string;
  updatedAt: string;
}
