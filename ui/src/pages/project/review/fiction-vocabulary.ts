// Everyday English that a novel uses whatever its subject. A frequent word outside this set is
// taken as the book's own vocabulary (a place, a faction, a craft's jargon) and ranks lower among
// the crutch words, because its frequency says more about the story than about a prose habit.

const words = (text: string): string[] =>
  text
    .split(/[\s,]+/)
    .map((w) => w.trim())
    .filter((w) => w !== "");

const PERCEPTION_AND_THOUGHT = words(`
look looked looking looks see seeing seen watch watched watching stare stared glance glanced notice noticed
hear heard listen listened sound sounded smell smelled feel feeling feels touch touched
know knew known knowing think thinking thought thoughts believe believed remember remembered forget forgot
wonder wondered understand understood realize realise guess guessed imagine imagined decide decided
want wanted wanting need needed needing hope hoped wish wished try tried trying seem seemed
`);

const MOVEMENT_AND_GESTURE = words(`
walk walked walking run running ran move moved moving step stepped steps turn turned turning
stand standing stood sit sat sitting lean leaned leaning rise rose fall fell falling come came coming
go went going gone leave left leaving follow followed reach reached take took taken bring brought
hold holding held carry carried open opened opening close closed closing push pushed pull pulled
climb climbed jump jumped drop dropped throw threw catch caught wait waited waiting stop stopped
nod nodded nodding shake shook shrug shrugged smile smiled smiling grin grinned laugh laughed frown frowned
point pointed wave waved lift lifted touching grab grabbed hurry hurried stay stayed return returned
enter entered arrive arrived pass passed cross crossed
`);

const SPEECH = words(`
speak spoke spoken talk talked talking tell told telling say asking answer call word words voice voices
shout whisper murmur mutter reply question questions explain explained agree agreed
`);

const BODY = words(`
eye eyes hand hands face faces heart shoulder shoulders head heads arm arms leg legs foot feet finger
fingers mouth lips lip nose ear ears hair neck chest back skin body bodies blood bone bones breath
throat knee knees chin cheek cheeks brow forehead palm palms wrist teeth tongue stomach spine tears
`);

const PLACES_AND_THINGS = words(`
door doors window windows room rooms table tables chair chairs bed wall walls floor floors ceiling
stairs kitchen hall house houses home roof corner desk shelf book books paper letter glass cup
bottle plate bag box key light lamp fire candle road path street streets town city village
forest woods tree trees river water sea shore lake hill hills mountain mountains field fields
garden grass stone stones rock rocks sky sun moon star stars rain snow wind cloud clouds air ground
earth dust mud bridge gate car train boat ship horse dog cat bird birds
`);

const TIME = words(`
day days night nights morning mornings evening afternoon noon dawn dusk moment moments minute minutes
hour hours second week weeks month months year years time times today tonight tomorrow yesterday
season summer winter spring autumn past future
`);

const ABSTRACT = words(`
life lives death mind truth memory memories fear hope love anger pain silence thing way ways name names
idea ideas reason reasons chance choice sense story world place places part side end start
beginning kind sort problem answer question secret secrets dream dreams plan plans power
`);

const PEOPLE = words(`
man men woman women child children boy boys girl girls father mother brother sister son daughter
husband wife friend friends family parents king queen prince princess lord lady guard guards soldier
soldiers stranger strangers crowd people person doctor teacher captain master servant
`);

const PRONOUN_LIKE = words(`
someone somebody something somewhere anyone anybody anything anywhere everyone everybody everything
everywhere nobody nothing nowhere none one ones
`);

const ADJECTIVES = words(`
big small little large tiny huge great long short tall high low wide narrow deep thick thin heavy light
old young new ancient fresh cold warm hot cool wet dry dark bright pale dim clear quiet loud soft hard
happy sad angry afraid scared tired calm glad sorry sure strange familiar empty full whole broken
good bad best better worse worst right wrong true real strong weak fine nice safe dead alive ready
red blue green yellow black white grey gray brown golden silver pink purple orange
first last next same different certain able free alone
`);

const ADVERBS = words(`
just almost suddenly slowly quickly finally never ever always often sometimes usually really already
soon later once twice away together perhaps maybe probably simply quietly softly gently carefully
barely nearly hardly instead ahead behind inside outside forward else enough far
`);

const QUANTITY = words(`
another other others few several enough matter point course order half lot lots part rest number
two three four five ten hundred thousand single both
`);

const COMMON_VERBS = words(`
get got getting make made making give gave given put keep kept let begin began begun find found
show showed shown feel felt help helped work worked play played live lived die died kill killed
change changed break broke write wrote read lose lost win won eat ate drink drank sleep slept
wake woke breathe breathed cry cried fight fought
`);

/** The vocabulary as a set of lower-case words. */
export const COMMON_FICTION_VOCABULARY: ReadonlySet<string> = new Set([
  ...PERCEPTION_AND_THOUGHT,
  ...MOVEMENT_AND_GESTURE,
  ...SPEECH,
  ...BODY,
  ...PLACES_AND_THINGS,
  ...TIME,
  ...ABSTRACT,
  ...PEOPLE,
  ...PRONOUN_LIKE,
  ...ADJECTIVES,
  ...ADVERBS,
  ...QUANTITY,
  ...COMMON_VERBS,
]);
