// The two guided tours: the dashboard's, started on a first start, and the workspace's, started from
// its "Tour" button.
import { modifierLabel } from "../../lib/modifier-label";

export type TourPlacement = "bottom" | "top" | "left" | "right";

export interface TourStep {
  /** The `data-tour` value of the element the step points at. */
  target: string;
  title: string;
  content: string;
  placement?: TourPlacement;
}

export const dashboardTourSteps: TourStep[] = [
  {
    target: "dashboard-create",
    placement: "bottom",
    title: "Create Your First Project",
    content: "Start by creating a new project. Give it a title and optionally describe your story idea.",
  },
  {
    target: "dashboard-projects",
    placement: "top",
    title: "Your Projects",
    content: "All your projects appear here. Click one to open it and start writing.",
  },
  {
    target: "dashboard-ideas",
    placement: "top",
    title: "Quick Capture",
    content: `Press ${modifierLabel}+Shift+Q anytime to jot down a fleeting idea. Untriaged ideas show up here so nothing gets lost.`,
  },
];

export const editorTourSteps: TourStep[] = [
  {
    target: "editor-tabs",
    title: "Project Tabs",
    content: `Each tab covers a different part of your story. Use ${modifierLabel}+1 through ${modifierLabel}+0 to switch quickly.`,
  },
  {
    target: "tab-idea",
    title: "Idea & Style",
    content: "Define your story's premise, genre, tone, and writing guidelines. AI uses these to stay consistent.",
  },
  {
    target: "tab-outline",
    title: "Outline",
    content: "Structure your story into acts, chapters, and scenes. AI can generate an outline from your idea.",
  },
  {
    target: "tab-characters",
    title: "Characters",
    content: "Build detailed character profiles and track relationships between them.",
  },
  {
    target: "tab-draft",
    title: "Draft",
    content: "Write chapter by chapter with AI assistance. Use the toolbar for drafting, expanding, and revising.",
  },
  {
    target: "tab-chat",
    title: "Story Chat",
    content:
      "Chat with AI about your story, or select a character from the dropdown to chat in their voice. Switch characters mid-conversation to workshop dialogue.",
  },
  {
    target: "tab-compass",
    title: "Story Compass",
    content: "Set your story's theme, central conflict, and character goals. Manage story themes with color tags.",
  },
  {
    target: "tab-timeline",
    title: "Timeline",
    content:
      "Map your story's chronology. Create story events, historical background, or combined entries. Link them to chapters and characters.",
  },
  {
    target: "tab-sessions",
    title: "Sessions & Stats",
    content: "Track your writing progress and get AI-suggested next actions based on your project's state.",
  },
].map((step) => ({ ...step, placement: "bottom" as const }));
