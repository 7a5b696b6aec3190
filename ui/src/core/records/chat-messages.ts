// The chat history of a project: one row per message, oldest first.

/** One stored chat message. */
export interface ChatMessage {
  id: string;
  projectId: string;
  /** "user" or "assistant". */
  role: string;
  content: string;
  modelUsed: string | null;
  createdAt: string;
}
