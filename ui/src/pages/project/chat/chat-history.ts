// What one chat request carries besides its system prompt, and what is stored of the reply.
import type { ChatMessage as RequestMessage } from "../../../ai";

export const ASSISTANT_VALUE = "__assistant__";
export const ASSISTANT_LABEL = "Writing Assistant";
export const EMPTY_ASSISTANT_REPLY = "Sorry, I couldn't generate a response.";

/** A stored message as the history reads it. */
export interface StoredMessage {
  role: string;
  content: string;
}

// A speaker label in front of a line: a capital letter, at most 40 more characters without a colon,
// then a colon and a space ("Jon: ...").
const SPEAKER_LABEL = /^\p{Lu}[^:]{0,40}: /u;

/**
 * The conversation sent with a question: the last `depth` stored messages, then the question. In
 * character mode a stored reply spoken under another speaker's label goes as the writer's input, so
 * the character answers it instead of taking it for its own words.
 */
export function requestHistory(
  stored: readonly StoredMessage[],
  depth: number,
  question: string,
  characterName: string | null,
): RequestMessage[] {
  const recent = depth > 0 ? stored.slice(-Math.floor(depth)) : [];
  const history = recent.map((message): RequestMessage => {
    const role = message.role === "assistant" ? "assistant" : "user";
    const otherSpeaker =
      characterName !== null &&
      role === "assistant" &&
      SPEAKER_LABEL.test(message.content) &&
      !message.content.startsWith(`${characterName}: `);
    return { role: otherSpeaker ? "user" : role, content: message.content };
  });
  return [...history, { role: "user", content: question }];
}

/** The stored form of a reply: in character mode under the speaker's name. */
export function storedReply(reply: string, characterName: string | null): string {
  const empty = reply.trim() === "";
  if (characterName !== null) return `${characterName}: ${empty ? "..." : reply}`;
  return empty ? EMPTY_ASSISTANT_REPLY : reply;
}
