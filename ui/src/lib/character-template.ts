// A character's profile: the structured form with its sections and defaults, the reading of the older
// flat form (outline batches, AI answers, early versions), and the small readers every tab uses.
// The core stores the payload without looking inside; its shape is defined here alone.

type Json = unknown;
type Obj = Record<string, Json>;

export interface CustomField {
  id: string;
  label: string;
  value: string;
}

export interface GoalTriple {
  goal: string;
  motivation: string;
  conflict: string;
}

export interface CharacterProfile {
  coreInfo: {
    fullName: string;
    aliases: string;
    gender: string;
    physicalDescription: string;
    age: string;
    birthDate: string;
    background: string;
    profession: string;
    currentLocation: string;
  };
  narrative: { logline: string; tags: string[] };
  psychological: {
    personalityType: string;
    jungianArchetype: string;
    coreTemperament: string;
    mannerisms: string;
    specialTalents: string;
    strengths: string;
    weaknesses: string;
    likes: string;
    dislikes: string;
  };
  motivation: { coreConflict: string; external: GoalTriple; internal: GoalTriple };
  needs: { physiological: string; safety: string; loveBelonging: string; esteem: string; selfActualization: string };
  relationships: {
    family: string;
    friendships: string;
    enemies: string;
    romantic: string;
    mentors: string;
    allegiances: string;
  };
  arc: { startingPoint: string; breakingPoint: string; growth: string; endState: string };
  quickRef: {
    distinctiveQuotes: string;
    symbols: string;
    secrets: string;
    fears: string;
    dreams: string;
    otherNotes: string;
  };
  customFields?: CustomField[];
  [extra: string]: Json;
}

const isObject = (v: Json): v is Obj => typeof v === "object" && v !== null && !Array.isArray(v);
const text = (o: Obj, key: string): string => (typeof o[key] === "string" ? (o[key] as string) : "");

/** A fresh structured profile with every default (no `customFields` key). */
export function emptyCharacterProfile(): CharacterProfile {
  const triple = (): GoalTriple => ({ goal: "", motivation: "", conflict: "" });
  return {
    coreInfo: {
      fullName: "",
      aliases: "",
      gender: "",
      physicalDescription: "",
      age: "",
      birthDate: "",
      background: "",
      profession: "",
      currentLocation: "",
    },
    narrative: { logline: "", tags: [] },
    psychological: {
      personalityType: "",
      jungianArchetype: "",
      coreTemperament: "",
      mannerisms: "",
      specialTalents: "",
      strengths: "",
      weaknesses: "",
      likes: "",
      dislikes: "",
    },
    motivation: { coreConflict: "", external: triple(), internal: triple() },
    needs: { physiological: "", safety: "", loveBelonging: "", esteem: "", selfActualization: "" },
    relationships: { family: "", friendships: "", enemies: "", romantic: "", mentors: "", allegiances: "" },
    arc: { startingPoint: "", breakingPoint: "", growth: "", endState: "" },
    quickRef: { distinctiveQuotes: "", symbols: "", secrets: "", fears: "", dreams: "", otherNotes: "" },
  };
}

/** True for a non-null object holding the key `coreInfo`. */
export function isStructuredProfile(value: Json): value is CharacterProfile {
  return typeof value === "object" && value !== null && "coreInfo" in value;
}

/** The stored values merged over the template; keys the template does not know survive. */
function mergeProfileDefaults(template: Obj, stored: Obj): Obj {
  const result: Obj = { ...stored };
  for (const [key, t] of Object.entries(template)) {
    const s = stored[key];
    if (isObject(t)) result[key] = mergeProfileDefaults(t, isObject(s) ? s : {});
    else if (Array.isArray(t)) result[key] = Array.isArray(s) ? s : [...t];
    else if (typeof t === "string") result[key] = typeof s === "string" ? s : "";
    else if (s === undefined) result[key] = t;
  }
  return result;
}

function asList(value: Json): string[] {
  if (Array.isArray(value)) return value.filter((v): v is string => typeof v === "string");
  if (typeof value === "string") {
    return value
      .split(/[,;\n\r]/)
      .map((piece) => piece.trim())
      .filter((piece) => piece !== "");
  }
  return [];
}

/** A fresh custom-field id. */
export function newCustomFieldId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `cf-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}`;
}

/** A clean list of custom fields: plain objects only, each with an id, a label and a value. */
export function normalizeCustomFields(value: Json): CustomField[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isObject).map((field) => ({
    id: typeof field.id === "string" && field.id !== "" ? field.id : newCustomFieldId(),
    label: text(field, "label"),
    value: text(field, "value"),
  }));
}

// Flat keys the structured form has a field for; every other non-empty flat key is kept at the top
// level of the converted profile, so converting never loses what the writer had.
const FLAT_KEYS_MAPPED = new Set([
  "name",
  "aliases",
  "role",
  "age",
  "gender",
  "description",
  "appearance",
  "backstory",
  "background",
  "tags",
  "traits",
  "skills",
  "personality",
  "strengths",
  "weaknesses",
  "likes",
  "dislikes",
  "motivation",
  "motivations",
  "goals",
  "conflict",
  "relationships",
  "arc",
  "secrets",
  "notes",
]);

function keepUnmapped(flat: Obj, target: Obj, mapped: Set<string>, used: Set<string>): void {
  for (const [key, value] of Object.entries(flat)) {
    if (key in target) continue;
    if (mapped.has(key) && used.has(key)) continue;
    if (value === null || value === undefined) continue;
    if (typeof value === "string" && value.trim() === "") continue;
    if (Array.isArray(value) && value.length === 0) continue;
    target[key] = value;
  }
}

/** A complete structured profile from any stored payload. */
export function normalizeCharacterProfile(value: Json): CharacterProfile {
  if (!isObject(value)) return emptyCharacterProfile();
  if (isStructuredProfile(value)) {
    const copy = JSON.parse(JSON.stringify(value)) as Obj;
    const merged = mergeProfileDefaults(emptyCharacterProfile() as unknown as Obj, copy);
    merged.customFields = normalizeCustomFields(copy.customFields);
    return merged as CharacterProfile;
  }
  const flat = value;
  const p = emptyCharacterProfile();
  const used = new Set<string>();
  const take = (key: string) => {
    const v = text(flat, key);
    if (v !== "") used.add(key);
    return v;
  };
  p.coreInfo.fullName = take("name");
  p.coreInfo.aliases = take("aliases");
  p.coreInfo.profession = take("role");
  p.coreInfo.age = take("age");
  p.coreInfo.gender = take("gender");
  p.coreInfo.physicalDescription = take("description") || take("appearance");
  p.coreInfo.background = take("backstory") || take("background");
  for (const key of ["tags", "traits", "skills"]) {
    const list = asList(flat[key]);
    if (list.length > 0) {
      p.narrative.tags = list;
      used.add(key);
      break;
    }
  }
  p.psychological.coreTemperament = take("personality");
  p.psychological.strengths = take("strengths");
  p.psychological.weaknesses = take("weaknesses");
  p.psychological.likes = take("likes");
  p.psychological.dislikes = take("dislikes");
  p.motivation.external.motivation = take("motivation") || take("motivations");
  p.motivation.external.goal = take("goals");
  p.motivation.coreConflict = take("conflict");
  p.relationships.family = take("relationships");
  p.arc.startingPoint = take("arc");
  p.quickRef.secrets = take("secrets");
  p.quickRef.otherNotes = take("notes");
  keepUnmapped(flat, p as unknown as Obj, FLAT_KEYS_MAPPED, used);
  return p;
}

/** A structured profile from a generated character's flat answer. */
export function profileFromFlat(flat: Obj): CharacterProfile {
  const p = emptyCharacterProfile();
  const set: Array<[string, (v: string) => void]> = [
    ["name", (v) => (p.coreInfo.fullName = v)],
    ["aliases", (v) => (p.coreInfo.aliases = v)],
    ["role", (v) => (p.narrative.logline = v)],
    ["age", (v) => (p.coreInfo.age = v)],
    ["gender", (v) => (p.coreInfo.gender = v)],
    ["appearance", (v) => (p.coreInfo.physicalDescription = v)],
    ["personality", (v) => (p.psychological.coreTemperament = v)],
    ["background", (v) => (p.coreInfo.background = v)],
    ["motivations", (v) => (p.motivation.coreConflict = v)],
    ["weaknesses", (v) => (p.psychological.weaknesses = v)],
    ["likes", (v) => (p.psychological.likes = v)],
    ["dislikes", (v) => (p.psychological.dislikes = v)],
    ["skills", (v) => (p.psychological.specialTalents = v)],
    ["secrets", (v) => (p.quickRef.secrets = v)],
    ["notes", (v) => (p.quickRef.otherNotes = v)],
  ];
  for (const [key, assign] of set) {
    if (typeof flat[key] === "string") assign(flat[key] as string);
  }
  return p;
}

/** The character's name, or "Unnamed". */
export function characterDisplayName(payload: Json): string {
  if (!isObject(payload)) return "Unnamed";
  const name = isStructuredProfile(payload)
    ? isObject(payload.coreInfo)
      ? text(payload.coreInfo, "fullName")
      : ""
    : text(payload, "name");
  return name === "" ? "Unnamed" : name;
}

/** The names by which the character may be mentioned: full name, aliases, then its longer parts. */
export function characterNameVariants(payload: Json): string[] {
  if (!isObject(payload)) return [];
  const names: string[] = [];
  let primary: string;
  if (isStructuredProfile(payload)) {
    const core = isObject(payload.coreInfo) ? payload.coreInfo : {};
    primary = text(core, "fullName");
    const aliases = text(core, "aliases");
    if (primary !== "") names.push(primary);
    if (aliases !== "") {
      for (const alias of aliases.split(/[,;]+/)) {
        const trimmed = alias.trim();
        if (trimmed !== "") names.push(trimmed);
      }
    }
  } else {
    primary = text(payload, "name");
    if (primary !== "") names.push(primary);
  }
  if (primary !== "") {
    const parts = primary.split(/\s+/).filter((p) => p !== "");
    if (parts.length >= 2) {
      for (const part of parts) if (part.length >= 3 && !names.includes(part)) names.push(part);
    }
  }
  return names;
}

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/**
 * The source of a pattern that finds any of the names as a whole word, for the "u" flag. Letters
 * of every script count as word characters, so "Zoë", "Émile" and "José" are found as whole words
 * and "Anna" is not found inside "Annabel".
 */
export function wholeWordSource(names: readonly string[]): string {
  return `(?<![\\p{L}\\p{M}\\p{N}_])(?:${names.map(escapeRegExp).join("|")})(?![\\p{L}\\p{M}\\p{N}_])`;
}

function mentionPattern(names: readonly string[]): RegExp {
  return new RegExp(wholeWordSource(names), "iu");
}

/** Whether any of the names stands in the text as a whole word, ignoring case. */
export function namesMentionedIn(names: readonly string[], textToSearch: string): boolean {
  if (names.length === 0 || !textToSearch) return false;
  return mentionPattern(names).test(textToSearch);
}

const patterns = new WeakMap<object, RegExp | null>();

/** Whether one of the character's names stands in the text; cached per payload object. */
export function characterMentionedIn(payload: Json, textToSearch: string): boolean {
  if (!textToSearch) return false;
  let pattern: RegExp | null | undefined = isObject(payload) ? patterns.get(payload) : undefined;
  if (pattern === undefined) {
    const names = characterNameVariants(payload);
    pattern = names.length > 0 ? mentionPattern(names) : null;
    if (isObject(payload)) patterns.set(payload, pattern);
  }
  return pattern !== null && pattern.test(textToSearch);
}

export interface ProfileField {
  label: string;
  value: string;
}

const STRUCTURED_FIELDS: Array<[string, string, string] | "tags"> = [
  ["Logline", "narrative", "logline"],
  ["Also known as", "coreInfo", "aliases"],
  ["Age", "coreInfo", "age"],
  ["Gender", "coreInfo", "gender"],
  ["Birth date", "coreInfo", "birthDate"],
  ["Profession", "coreInfo", "profession"],
  ["Location", "coreInfo", "currentLocation"],
  ["Appearance", "coreInfo", "physicalDescription"],
  ["Background", "coreInfo", "background"],
  "tags",
  ["Temperament", "psychological", "coreTemperament"],
  ["Personality type", "psychological", "personalityType"],
  ["Mannerisms", "psychological", "mannerisms"],
  ["Strengths", "psychological", "strengths"],
  ["Weaknesses", "psychological", "weaknesses"],
  ["Likes", "psychological", "likes"],
  ["Dislikes", "psychological", "dislikes"],
  ["Special talents", "psychological", "specialTalents"],
  ["Core conflict", "motivation", "coreConflict"],
  ["External goal", "motivation.external", "goal"],
  ["External motivation", "motivation.external", "motivation"],
  ["Internal goal", "motivation.internal", "goal"],
  ["Internal conflict", "motivation.internal", "conflict"],
  ["Arc: starting point", "arc", "startingPoint"],
  ["Arc: breaking point", "arc", "breakingPoint"],
  ["Arc: growth", "arc", "growth"],
  ["Arc: end state", "arc", "endState"],
  ["Family", "relationships", "family"],
  ["Friendships", "relationships", "friendships"],
  ["Enemies", "relationships", "enemies"],
  ["Romantic", "relationships", "romantic"],
  ["Distinctive quotes", "quickRef", "distinctiveQuotes"],
  ["Fears", "quickRef", "fears"],
  ["Dreams", "quickRef", "dreams"],
  ["Secrets", "quickRef", "secrets"],
  ["Notes", "quickRef", "otherNotes"],
];

const FLAT_FIELDS: Array<[string, string, string?]> = [
  ["Role", "role"],
  ["Age", "age"],
  ["Gender", "gender"],
  ["Appearance", "appearance"],
  ["Personality", "personality"],
  ["Background", "background", "backstory"],
  ["Motivations", "motivations", "motivation"],
  ["Voice", "voice"],
  ["Skills", "skills"],
  ["Weaknesses", "weaknesses"],
  ["Likes", "likes"],
  ["Dislikes", "dislikes"],
  ["Habits", "habits"],
  ["Relationships", "relationships"],
  ["Arc", "arc"],
  ["Secrets", "secrets"],
  ["Notes", "notes"],
];

function section(payload: Obj, path: string): Obj | undefined {
  let at: Json = payload;
  for (const key of path.split(".")) {
    if (!isObject(at)) return undefined;
    at = at[key];
  }
  return isObject(at) ? at : undefined;
}

/** The labelled, filled fields of a profile, in the order prompts and exports print them. */
export function characterProfileFields(payload: Json): ProfileField[] {
  if (!isObject(payload)) return [];
  const out: ProfileField[] = [];
  const add = (label: string, value: Json) => {
    if (typeof value === "string" && value.trim() !== "") out.push({ label, value: value.trim() });
  };
  if (isStructuredProfile(payload)) {
    for (const entry of STRUCTURED_FIELDS) {
      if (entry === "tags") {
        const tags = section(payload, "narrative")?.tags;
        if (Array.isArray(tags) && tags.length > 0) out.push({ label: "Tags", value: tags.join(", ") });
        continue;
      }
      const [label, path, key] = entry;
      const s = section(payload, path);
      if (s) add(label, s[key]);
    }
    for (const field of normalizeCustomFields(payload.customFields)) {
      if (field.label.trim() !== "" && field.value.trim() !== "") {
        out.push({ label: field.label.trim(), value: field.value.trim() });
      }
    }
    return out;
  }
  for (const [label, key, fallback] of FLAT_FIELDS) {
    const value = payload[key];
    add(label, fallback !== undefined && (value === undefined || value === null) ? payload[fallback] : value);
  }
  return out;
}

/** Prompt lines for tastes and custom fields of a normalised profile. */
export function profileExtraLines(profile: CharacterProfile): string[] {
  const lines: string[] = [];
  const likes = profile.psychological.likes.trim();
  const dislikes = profile.psychological.dislikes.trim();
  if (likes !== "") lines.push(`Likes: ${likes}`);
  if (dislikes !== "") lines.push(`Dislikes: ${dislikes}`);
  for (const field of normalizeCustomFields(profile.customFields)) {
    const label = field.label.trim();
    const value = field.value.trim();
    if (label !== "" && value !== "") lines.push(`${label}: ${value}`);
  }
  return lines;
}
