// The English word lists of the text measures, all lower case. Each is a set built once when the
// module loads; every test against them is an exact comparison of an already lower-cased token.

const words = (text: string): ReadonlySet<string> => new Set(text.split(",").map((w) => w.trim()));

export const PASSIVE_BE_FORMS = words("is, are, was, were, be, been, being, am, 's, 're, 'm");

export const IRREGULAR_PARTICIPLES = words(
  "given, taken, seen, made, told, known, shown, thrown, broken, drawn, grown, held, kept, left, led, lost, meant, met, paid, read, said, sat, sent, sold, spent, stood, swung, taught, torn, won, written, found, gotten, hit, set, spread, stuck, struck, caught, bought, brought, fought, thought, sought, built, burnt, dealt, felt, heard, hidden, killed, spoken, ridden, risen, run, shaken, shut, slept, stolen, swept, swum, worn, woven",
);

export const FIRST_PERSON = words("i, me, my, mine, myself, we, us, our, ours, ourselves");
export const SECOND_PERSON = words("you, your, yours, yourself, yourselves");
export const THIRD_PERSON = words(
  "he, she, they, him, her, them, his, hers, their, theirs, himself, herself, themselves, themself, itself, it, its",
);

export const SIGHT_WORDS = words(
  "see, saw, seen, seeing, look, looked, looking, looks, watch, watched, watching, watches, stare, stared, staring, gaze, gazed, gazing, glance, glanced, glancing, peer, peered, peek, peeked, spot, spotted, spy, spied, glimpse, glimpsed, view, viewed, observe, observed, notice, noticed, noticing, bright, dim, dark, shadow, shadows, shadowy, gleam, gleamed, shine, shining, shone, glow, glowed, glowing, flicker, flickered, blaze, blazed, sparkle, sparkled, twinkle, shimmer, glint, eye, eyes, vision, sight, visible, invisible",
);
export const SOUND_WORDS = words(
  "hear, heard, hearing, hears, sound, sounds, sounded, listen, listened, listening, silent, silence, quiet, loud, louder, loudly, noisy, noise, deafening, whisper, whispered, whispering, whispers, shout, shouted, shouts, yell, yelled, scream, screamed, screech, screeched, roar, roared, rumble, rumbled, thunder, thundered, crash, crashed, crackle, crackled, crackling, boom, boomed, bang, banged, click, clicked, clatter, clattered, hum, hummed, buzz, buzzed, creak, creaked, thud, thudded, footstep, footsteps, echo, echoed, echoing",
);
export const SMELL_WORDS = words(
  "smell, smelled, smelling, smells, scent, scented, scents, aroma, fragrance, fragrant, stink, stank, stunk, reek, reeked, stench, perfume, perfumed, odor, odour, musky, musk, smoky, smoke, rancid, rotten, fresh, pungent, sweet, acrid, sour-smelling",
);
export const TASTE_WORDS = words(
  "taste, tasted, tasting, tastes, flavor, flavour, flavored, bitter, sweet, salty, sour, savory, savoury, spicy, bland, metallic, tang, tangy, tart, buttery, rich, earthy, lick, licked, licking, tongue, tongues, swallow, swallowed, sip, sipped, chew, chewed, chewing, bite, bit, biting, mouthful",
);
export const TOUCH_WORDS = words(
  "touch, touched, touching, touches, feel, felt, feeling, feels, warm, warmth, hot, cold, cool, icy, freezing, burning, smooth, rough, soft, hard, wet, damp, dry, sticky, silky, silken, coarse, prickly, spiky, fluffy, velvety, press, pressed, pressing, brush, brushed, brushing, grip, gripped, gripping, squeeze, squeezed, stroke, stroked, caress, caressed, pat, patted, skin, fingers, fingertips",
);

export const TELL_BE_VERBS = words("is, are, was, were, be, been, being, am");
export const TELLING_VERBS = words("felt, seemed, appeared, remembered, knew, realized, understood, wondered");
export const ACTION_VERBS = words(
  "saw, looked, watched, stared, gazed, glanced, spotted, heard, listened, whispered, shouted, yelled, roared, smelled, tasted, touched, felt, pressed, gripped, ran, walked, jumped, leaped, lunged, stumbled, staggered, grabbed, pulled, pushed, shoved, slammed, threw, tossed, spun, twisted, turned, knelt, crouched, rose, stood, swung, struck, punched, kicked, fell, tripped, rolled, crawled, climbed, leapt, darted, dashed, sprinted, trembled, shivered, shuddered, flinched, winced, recoiled",
);
export const ABSTRACT_NOUNS = words(
  "love, hate, fear, anger, rage, joy, sadness, grief, happiness, misery, despair, hope, regret, shame, pride, envy, jealousy, longing, desire, passion, loneliness, determination, courage, bravery, cowardice, guilt, innocence, loyalty, betrayal, kindness, cruelty, trust, mistrust, anxiety, worry, confusion, uncertainty, doubt, faith, hatred, affection, compassion, contempt, disgust",
);

export const DIALOGUE_TAGS = words(
  "said, says, saying, asked, asks, asking, replied, replies, replying, answered, answers, answering, whispered, whispers, whispering, murmured, murmurs, murmuring, muttered, mutters, muttering, shouted, shouts, shouting, yelled, yells, yelling, called, calls, calling, exclaimed, exclaims, exclaiming, demanded, demands, demanding, responded, responds, responding, added, adds, adding, noted, notes, noting, remarked, remarks, remarking, stated, states, stating, declared, declares, declaring, growled, growls, growling, snapped, snaps, snapping, hissed, hisses, hissing, sighed, sighs, sighing, laughed, laughs, laughing, cried, cries, crying, gasped, gasps, gasping",
);

/** The words a repeated phrase may not consist of alone. */
export const PHRASE_STOP_WORDS = words(
  "a, an, the, this, that, these, those, i, me, my, we, us, our, you, your, he, him, his, she, her, hers, it, its, they, them, their, theirs, is, are, was, were, be, been, being, am, have, has, had, having, do, did, does, doing, done, and, but, or, nor, so, yet, for, as, if, of, to, in, on, at, by, from, with, into, onto, upon, over, under, above, below, through, during, before, after, while, until, since, about, around, across, along, against, among, will, would, shall, should, can, could, may, might, must, not",
);

const FURTHER_CRUTCH_STOP_WORDS = words(
  "some, any, all, no, every, each, both, either, neither, mine, myself, ours, ourselves, yours, yourself, yourselves, himself, herself, itself, themselves, themself, who, whom, whose, which, what, where, when, why, how, without, between, ought, only, also, even, then, than, there, here, now, still, again, back, out, up, down, off, very, really, quite, rather, much, many, more, most, less, least, such, thing, things",
);

/** The words the overused-word finders never count: function words and speech verbs. */
export const CRUTCH_STOP_WORDS: ReadonlySet<string> = new Set([
  ...PHRASE_STOP_WORDS,
  ...FURTHER_CRUTCH_STOP_WORDS,
  ...DIALOGUE_TAGS,
]);
