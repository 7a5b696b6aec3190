// The Chat tab: one stored conversation per book with the local model, as the Writing Assistant
// that knows the story bible or in the voice of one of the book's characters.
import { Bot, Flag, Info, Loader2, MessageSquare, Send, Trash2, User } from "lucide-react";
import { useEffect, useRef, type KeyboardEvent } from "react";
import { useProviderStatus } from "../../../ai";
import { Button } from "../../../components/ui/button";
import { Select, Textarea } from "../../../components/ui/input";
import { Tooltip, TooltipProvider } from "../../../components/ui/tooltip";
import type { ChatMessage } from "../../../core/records/chat-messages";
import { characterDisplayName } from "../../../lib/character-template";
import { reportAiResponse } from "../../../lib/problem-reports";
import type { WorkspaceTabProps } from "../tab-props";
import { ASSISTANT_LABEL, ASSISTANT_VALUE } from "./chat-history";
import { ChatMarkdown } from "./chat-markdown";
import { useChat } from "./use-chat";

const NOT_RUNNING_LINE = "AI provider is not running. Start Ollama or LM Studio to use the AI assistant.";
const PARTNER_TIP =
  "Select a character from the dropdown to chat in their voice, or switch characters mid-conversation to workshop dialogue between them.";

function ReportButton({ place, content }: { place: string; content: string }) {
  return (
    <Tooltip content="Report this response" side="top">
      <button
        type="button"
        aria-label="Report this response"
        className="absolute -right-2 -top-2 rounded-full border bg-background p-1 text-muted-foreground opacity-0 shadow-sm transition-opacity hover:text-foreground focus-visible:opacity-100 group-hover:opacity-100"
        onClick={() => {
          reportAiResponse(place, content).catch((error: unknown) => console.warn("Failed to report the response:", error));
        }}
      >
        <Flag className="h-3 w-3" aria-hidden="true" />
      </button>
    </Tooltip>
  );
}

function Bubble({ message, speakerLabel, place }: { message: ChatMessage; speakerLabel: string | null; place: string }) {
  if (message.role === "user") {
    return (
      <li className="flex justify-end" data-testid="chat-message" data-role="user">
        <div className="max-w-[80%] rounded-2xl rounded-br-sm bg-primary px-4 py-2 text-sm whitespace-pre-wrap text-primary-foreground [overflow-wrap:anywhere]">
          <span className="sr-only">You: </span>
          {/* Its own element: the hidden label before it would otherwise decide the direction. */}
          <p dir="auto">{message.content}</p>
        </div>
      </li>
    );
  }
  return (
    <li className="flex justify-start gap-2" data-testid="chat-message" data-role="assistant">
      <Bot className="mt-2 h-5 w-5 shrink-0 text-muted-foreground" aria-hidden="true" />
      <div className="group relative max-w-[80%] rounded-2xl rounded-bl-sm border bg-card px-4 py-2 text-card-foreground">
        {speakerLabel !== null ? <span className="sr-only">{speakerLabel}: </span> : null}
        <ChatMarkdown text={message.content} />
        <ReportButton place={place} content={message.content} />
      </div>
    </li>
  );
}

export function ChatTab({ projectId, onProjectUpdate }: Pick<WorkspaceTabProps, "projectId"> & Partial<Pick<WorkspaceTabProps, "onProjectUpdate">>) {
  const chat = useChat(projectId, onProjectUpdate);
  const { status } = useProviderStatus();
  const disconnected = status === "disconnected";
  const characterMode = chat.characterName !== null;
  const name = chat.characterName ?? "";
  const replying = chat.phase === "replying";
  const place = characterMode ? "Character chat" : "Writing Assistant chat";
  const conversationRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const area = conversationRef.current;
    if (area) area.scrollTop = area.scrollHeight;
  }, [chat.messages, chat.streamingText, replying]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      if (!disconnected) void chat.send();
    }
  };

  const placeholder = disconnected
    ? "AI provider is not running..."
    : characterMode
      ? `Say something to ${name}...`
      : "Ask about your story...";

  return (
    <TooltipProvider delayDuration={300}>
      <div className="mx-auto flex h-full w-full max-w-4xl flex-col gap-3 p-4" data-testid="chat-tab">
        <header className="flex flex-wrap items-start gap-3">
          <div className="min-w-0 flex-1">
            <h2 className="flex items-center gap-2 text-lg font-semibold">
              {characterMode ? <User className="h-5 w-5" aria-hidden="true" /> : <MessageSquare className="h-5 w-5" aria-hidden="true" />}
              <span className="truncate">{characterMode ? `Chatting with ${name}` : "AI Writing Assistant"}</span>
              {chat.characters.length > 0 ? (
                <Tooltip content={PARTNER_TIP} side="bottom">
                  <button type="button" aria-label={PARTNER_TIP} className="rounded-full text-muted-foreground hover:text-foreground">
                    <Info className="h-4 w-4" aria-hidden="true" />
                  </button>
                </Tooltip>
              ) : null}
            </h2>
            <p className="text-sm text-muted-foreground">
              {characterMode
                ? "You're in character roleplay mode. The AI will respond in first person."
                : "Chat with your local AI about your story"}
            </p>
          </div>
          <div className="flex items-center gap-2">
            {chat.characters.length > 0 ? (
              <Select
                aria-label="Chat with"
                className="w-52"
                value={chat.selectedCharacter ? chat.selectedCharacter.id : ASSISTANT_VALUE}
                onChange={(event) => chat.choosePartner(event.target.value)}
              >
                <option value={ASSISTANT_VALUE}>{ASSISTANT_LABEL}</option>
                {chat.characters.map((character) => (
                  <option key={character.id} value={character.id}>
                    {characterDisplayName(character.payload)}
                  </option>
                ))}
              </Select>
            ) : null}
            {chat.messages.length > 0 ? (
              <Button variant="outline" size="sm" onClick={() => void chat.clear()} disabled={chat.phase !== "idle"}>
                <Trash2 className="h-3.5 w-3.5" aria-hidden="true" />
                Clear
              </Button>
            ) : null}
          </div>
        </header>

        {disconnected ? (
          <p role="status" className="rounded-md border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive" data-testid="chat-status">
            {NOT_RUNNING_LINE}
          </p>
        ) : null}

        <div
          ref={conversationRef}
          role="log"
          aria-label="Conversation"
          aria-busy={replying}
          className="min-h-40 flex-1 overflow-y-auto rounded-lg border bg-muted/30 p-4"
        >
          {chat.loading ? (
            <div className="flex h-full items-center justify-center text-muted-foreground">
              <Loader2 className="h-5 w-5 animate-spin" aria-hidden="true" />
            </div>
          ) : chat.messages.length === 0 && !replying ? (
            <div className="flex h-full flex-col items-center justify-center gap-1 text-center text-muted-foreground">
              {characterMode ? <User className="mb-2 h-10 w-10 opacity-40" aria-hidden="true" /> : <Bot className="mb-2 h-10 w-10 opacity-40" aria-hidden="true" />}
              <p className="font-medium text-foreground">{characterMode ? `Start a conversation with ${name}` : "Start a conversation"}</p>
              <p className="text-sm">
                {characterMode
                  ? "Ask them a question or tell them something. They'll respond in character."
                  : "Ask about your story, characters, plot, or get writing suggestions"}
              </p>
            </div>
          ) : (
            <ol className="flex flex-col gap-4">
              {chat.messages.map((message) => (
                <Bubble key={message.id} message={message} speakerLabel={characterMode ? null : chat.partnerLabel} place={place} />
              ))}
              {replying ? (
                <li className="flex justify-start gap-2" data-testid="chat-pending">
                  <Bot className="mt-2 h-5 w-5 shrink-0 text-muted-foreground" aria-hidden="true" />
                  <div className="max-w-[80%] rounded-2xl rounded-bl-sm border bg-card px-4 py-2 text-card-foreground">
                    <span className="sr-only">{chat.partnerLabel} is writing a reply.</span>
                    {chat.streamingText !== "" ? (
                      <ChatMarkdown text={chat.streamingText} />
                    ) : (
                      <Loader2 className="h-4 w-4 animate-spin text-muted-foreground" aria-hidden="true" />
                    )}
                  </div>
                </li>
              ) : null}
            </ol>
          )}
        </div>

        <div className="sr-only" aria-live="polite" data-testid="chat-announcement">
          {chat.announcement}
        </div>

        <form
          className="flex items-end gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            if (!disconnected) void chat.send();
          }}
        >
          <Textarea
            aria-label="Message"
            rows={2}
            className="min-h-0 flex-1 resize-none"
            value={chat.input}
            placeholder={placeholder}
            disabled={chat.phase !== "idle" || disconnected}
            onChange={(event) => chat.setInput(event.target.value)}
            onKeyDown={onKeyDown}
          />
          <Button type="submit" size="icon" aria-label="Send message" disabled={chat.input.trim() === "" || chat.phase !== "idle" || disconnected}>
            <Send className="h-4 w-4" aria-hidden="true" />
          </Button>
        </form>
      </div>
    </TooltipProvider>
  );
}
