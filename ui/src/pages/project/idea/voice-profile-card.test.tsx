import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { fakeCore, type FakeCore } from "../../../test/fake-core";
import { TWO_CHAPTER_READING, twoChapterBinder } from "../../../test/project-fixtures";

let core: FakeCore;
const chat = vi.fn<(messages: { role: string; content: string }[], options: unknown) => Promise<string>>();
vi.mock("../../../core/transport", () => ({
  invoke: (command: string, args?: Record<string, unknown>) => core.invoke(command, args),
  onFlush: () => () => undefined,
}));
vi.mock("../../../ai", async (original) => ({ ...(await original<typeof import("../../../ai")>()), runChat: (m: never, o: unknown) => chat(m, o) }));
const { VoiceProfileCard } = await import("./voice-profile-card");

afterEach(cleanup);

test("the voice sample takes the drafted text in the order the manuscript reads", async () => {
  core = fakeCore({ list_chapters: twoChapterBinder((title) => `[${title}] ${"word ".repeat(40)}`) });
  chat.mockResolvedValue("not json");
  render(<VoiceProfileCard projectId="p1" style={{}} />);
  fireEvent.click(screen.getByRole("button", { name: "Analyze My Voice" }));
  await waitFor(() => expect(chat).toHaveBeenCalled());
  await screen.findByRole("button", { name: "Analyze My Voice" });
  const sample = chat.mock.calls[0][0][1].content;
  expect([...sample.matchAll(/\[([^\]]+)\]/g)].map((match) => match[1])).toEqual(TWO_CHAPTER_READING);
});
