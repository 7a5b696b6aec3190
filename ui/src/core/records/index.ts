// The records of the command table by the names the core declares them under. An answer record
// with an interface here types the commands that answer with it; one no screen reads yet stays an
// open record until its interface is written beside its table's others. An input record written
// here refines the fields the core reads (each interface extends its generated `<Name>Fields`).
import type { AnswerRecordName, InputRecordFields } from "../record-fields.generated";
import type { Chapter, ChapterSnapshot, SceneNote } from "./chapters";
import type { Character, CharacterRelationship, CreateCharacter } from "./characters";
import type { ChatMessage } from "./chat-messages";
import type { ConsistencyItem, CreateConsistencyItem, UpdateConsistencyItem } from "./consistency-items";
import type { CustomFont } from "./custom-fonts";
import type { CreateExportHistory, ExportHistory } from "./export-history";
import type { MoveInspection, MoveManifest, MoveResult } from "./move-files";
import type { CloneProjectInput, CloneProjectResult, PopulateOutlineResult } from "./project-batches";
import type { ProjectStats } from "./project-stats";
import type { CreateProject, Project, UpdateProject } from "./projects";
import type { CreateQuickIdea, QuickIdea, UpdateQuickIdea } from "./quick-ideas";
import type { Settings } from "./settings";
import type { StoryCompass, UpsertStoryCompass } from "./story-compass";
import type { Theme } from "./themes";
import type { CreateTimelineEvent, TimelineEvent, UpdateTimelineEvent } from "./timeline-events";
import type { WorldbuildingItem } from "./worldbuilding-items";

/** The answer records written so far, by their declared name. */
export interface AnswerRecords {
  Chapter: Chapter;
  ChapterSnapshot: ChapterSnapshot;
  Character: Character;
  CharacterRelationship: CharacterRelationship;
  ChatMessage: ChatMessage;
  CloneProjectResult: CloneProjectResult;
  ConsistencyItem: ConsistencyItem;
  CustomFont: CustomFont;
  ExportHistory: ExportHistory;
  MoveInspection: MoveInspection;
  MoveManifest: MoveManifest;
  MoveResult: MoveResult;
  PopulateOutlineResult: PopulateOutlineResult;
  Project: Project;
  ProjectStats: ProjectStats;
  QuickIdea: QuickIdea;
  SceneNote: SceneNote;
  Settings: Settings;
  StoryCompass: StoryCompass;
  Theme: Theme;
  TimelineEvent: TimelineEvent;
  WorldbuildingItem: WorldbuildingItem;
}

/** The input records refined so far, by their declared name. */
export interface InputRecords {
  CloneProjectInput: CloneProjectInput;
  CreateCharacter: CreateCharacter;
  CreateConsistencyItem: CreateConsistencyItem;
  CreateExportHistory: CreateExportHistory;
  CreateProject: CreateProject;
  CreateQuickIdea: CreateQuickIdea;
  UpdateConsistencyItem: UpdateConsistencyItem;
  UpdateProject: UpdateProject;
  UpdateQuickIdea: UpdateQuickIdea;
  CreateTimelineEvent: CreateTimelineEvent;
  UpdateTimelineEvent: UpdateTimelineEvent;
  UpsertStoryCompass: UpsertStoryCompass;
}

/** A record whose interface is not written yet: its fields are there, their types unknown. */
export type OpenRecord = { readonly [field: string]: unknown };

/** The record a command answers with, by its declared name. */
export type AnswerRecord<N extends AnswerRecordName> = N extends keyof AnswerRecords ? AnswerRecords[N] : OpenRecord;

/** The record a command reads, by its declared name. */
export type InputRecord<N extends keyof InputRecordFields> = N extends keyof InputRecords
  ? InputRecords[N]
  : InputRecordFields[N];
