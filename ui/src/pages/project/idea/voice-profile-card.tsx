// The writer's voice, read from the drafted chapters by the model and kept in the style sheet.
import { Check, Copy, Loader2, Mic, RefreshCw } from "lucide-react";
import { useEffect, useState } from "react";
import { reportFailure } from "../../../components/call-or-report";
import { parseModelJson, runChat } from "../../../ai";
import { notify } from "../../../components/notifications";
import { Button } from "../../../components/ui/button";
import { Card } from "../../../components/ui/card";
import { callCommand } from "../../../core/commands";
import type { ProjectStyle } from "../../../core/records/projects";
import { binderOrder } from "../../../lib/binder-tree";
import { changeNewestCopies } from "./use-idea-copies";
import { buildVoiceProfile, displayValue, MIN_VOICE_WORDS, textList, voiceMessages, voiceSample } from "./idea-ai";

export interface VoiceProfileCardProps {
  projectId: string;
  /** The tab's working style sheet, which holds the stored profile once the analysis is saved. */
  style: ProjectStyle;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function VoiceProfileCard({ projectId, style }: VoiceProfileCardProps) {
  const [analyzing, setAnalyzing] = useState(false);
  const [copied, setCopied] = useState(false);
  const profile = isRecord(style.voiceProfile) ? style.voiceProfile : null;

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);

  const analyze = async () => {
    const startedFor = projectId;
    setAnalyzing(true);
    try {
      const chapters = await callCommand("list_chapters", { projectId: startedFor });
      // The sample is the manuscript's opening, so the text is taken in the order it reads.
      const { words, sample, sampleWords } = voiceSample(binderOrder(chapters));
      if (words < MIN_VOICE_WORDS) {
        notify.error("Need at least 200 words of drafted content to analyze your voice");
        return;
      }
      const answer = await runChat(voiceMessages(sample), { temperature: 0.3, jsonFormat: true });
      let parsed: unknown;
      try {
        parsed = parseModelJson(answer);
      } catch (error) {
        reportFailure(error, { failure: "Failed to parse voice analysis — try again", logged: false });
        return;
      }
      const voiceProfile = buildVoiceProfile(parsed, sampleWords, new Date());
      // Only the profile changes, on the newest style sheet: what the writer typed while the model
      // thought stays. The saved record reaches the workspace through the tab's saver.
      const stored = await changeNewestCopies(startedFor, (newest) => ({
        ...newest,
        style: { ...(isRecord(newest.style) ? newest.style : {}), voiceProfile },
      }));
      if (!stored) throw new Error("the voice profile could not be saved");
      notify.success("Voice profile generated!");
    } catch (error) {
      reportFailure(error, { failure: "Voice analysis failed" });
    } finally {
      setAnalyzing(false);
    }
  };

  const metrics = profile && isRecord(profile.metrics) ? profile.metrics : {};
  const tones = textList(metrics.toneKeywords);
  const excerpts = textList(profile?.sampleExcerpts);
  const prompt = typeof profile?.writingPrompt === "string" ? profile.writingPrompt : "";
  const sampleCount =
    typeof profile?.sampleWordCount === "number" ? profile.sampleWordCount.toLocaleString() : displayValue(profile?.sampleWordCount);
  const withUnit = (value: unknown, unit: string) => (value === undefined || value === null ? "—" : displayValue(value) + unit);
  const analyzedAt = typeof profile?.analyzedAt === "string" ? new Date(profile.analyzedAt) : null;

  return (
    <Card
      data-testid="voice-profile-card"
      title={
        <>
          <Mic className="h-4 w-4" aria-hidden="true" />
          Voice Profile
        </>
      }
      description="AI analysis of your writing style based on drafted chapters."
    >
      {!profile ? (
        <div className="flex flex-col items-start gap-3">
          <p className="text-sm text-muted-foreground">Analyze your drafted chapters to generate a voice profile.</p>
          <Button onClick={() => void analyze()} disabled={analyzing}>
            {analyzing ? <Loader2 className="h-4 w-4 animate-spin" aria-hidden="true" /> : <Mic className="h-4 w-4" aria-hidden="true" />}
            {analyzing ? "Analyzing..." : "Analyze My Voice"}
          </Button>
        </div>
      ) : (
        <div className="flex flex-col gap-4">
          <dl className="grid grid-cols-3 gap-3">
            {[
              ["Avg Sentence", withUnit(metrics.sentenceLengthAvg, " words")],
              ["Dialogue", withUnit(metrics.dialogueRatio, "%")],
              ["Adverbs", displayValue(metrics.adverbFrequency)],
              ["Description", displayValue(metrics.descriptionDensity)],
              ["Pace", displayValue(metrics.paceRating)],
              ["Sample", sampleCount === "—" ? "—" : `${sampleCount} words`],
            ].map(([label, value]) => (
              <div key={label} className="flex flex-col-reverse rounded-md bg-muted/50 p-3 text-center">
                <dt className="text-xs text-muted-foreground">{label}</dt>
                <dd className="text-sm font-semibold">{value}</dd>
              </div>
            ))}
          </dl>
          {tones.length > 0 ? (
            <div className="flex flex-wrap gap-1.5">
              {tones.map((tone, index) => (
                <span key={index} className="rounded-full bg-secondary px-2 py-0.5 text-xs text-secondary-foreground">
                  {displayValue(tone)}
                </span>
              ))}
            </div>
          ) : null}
          {prompt ? (
            <div className="flex items-start gap-2 rounded-md bg-muted p-3 text-sm">
              <p className="flex-1">{prompt}</p>
              <Button
                variant="ghost"
                size="icon"
                className="h-7 w-7"
                aria-label="Copy writing prompt"
                onClick={() => {
                  void navigator.clipboard?.writeText(prompt).then(() => setCopied(true), () => {});
                }}
              >
                {copied ? <Check className="h-4 w-4" aria-hidden="true" /> : <Copy className="h-4 w-4" aria-hidden="true" />}
              </Button>
            </div>
          ) : null}
          {excerpts.length > 0 ? (
            <div>
              <h3 className="mb-1 text-sm font-medium">Representative Excerpts</h3>
              <ul className="flex flex-col gap-1 text-sm italic text-muted-foreground">
                {excerpts.map((excerpt, index) => (
                  <li key={index}>"{excerpt}"</li>
                ))}
              </ul>
            </div>
          ) : null}
          <div className="flex items-center justify-between text-xs text-muted-foreground">
            <span>Analyzed {analyzedAt && !Number.isNaN(analyzedAt.getTime()) ? analyzedAt.toLocaleDateString() : "—"}</span>
            <Button variant="ghost" size="sm" onClick={() => void analyze()} disabled={analyzing}>
              {analyzing ? <Loader2 className="h-3 w-3 animate-spin" aria-hidden="true" /> : <RefreshCw className="h-3 w-3" aria-hidden="true" />}
              Re-analyze
            </Button>
          </div>
        </div>
      )}
    </Card>
  );
}
