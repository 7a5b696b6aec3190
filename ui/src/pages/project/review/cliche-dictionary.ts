// The curated cliché dictionary of the manuscript review: everyday idioms first, roughly in
// alphabetical order, then the stock phrases of fiction by group. Every entry is lower case, plain
// ASCII, one to ten words, and starts and ends with a letter or digit so that word boundaries can
// anchor it. Gendered variants are separate entries. The AI passes use the same set to drop the
// phrases the dictionary already finds.

const IDIOMS = `
a blessing in disguise
a dime a dozen
a drop in the bucket
a far cry from
a fish out of water
a penny for your thoughts
a piece of cake
a picture is worth a thousand words
a slap on the wrist
a taste of your own medicine
a walk in the park
actions speak louder than words
add fuel to the fire
add insult to injury
after all is said and done
against all odds
against the clock
against the grain
ahead of the curve
all bark and no bite
all ears
all hell broke loose
all in a day's work
all is fair in love and war
all that glitters is not gold
all walks of life
all's well that ends well
an arm and a leg
an axe to grind
apple of my eye
as good as it gets
as luck would have it
as old as the hills
as the crow flies
at a loss for words
at the drop of a hat
at the end of the day
at the end of her rope
at the end of his rope
at wit's end
avoid like the plague
back against the wall
back to square one
back to the drawing board
bad to the bone
barking up the wrong tree
beat around the bush
beating a dead horse
bed of roses
behind closed doors
bend over backwards
best of both worlds
better late than never
better safe than sorry
between a rock and a hard place
beyond the shadow of a doubt
bite off more than you can chew
bite the bullet
bite the dust
bitter end
blind as a bat
blood is thicker than water
blow off steam
bored to tears
born with a silver spoon
brave new world
break a leg
break the ice
bright and early
bring home the bacon
bull in a china shop
burn the midnight oil
burn your bridges
bury the hatchet
busy as a bee
by the book
by the skin of her teeth
by the skin of his teeth
by the skin of my teeth
call it a day
can't judge a book by its cover
cat got your tongue
caught red-handed
chip on her shoulder
chip on his shoulder
clean as a whistle
clear as a bell
clear as mud
cold as ice
come full circle
cool as a cucumber
crack of dawn
cross that bridge when we come to it
cry over spilled milk
cry wolf
curiosity killed the cat
cut corners
cut to the chase
dead as a doornail
dead of night
dead tired
devil's advocate
diamond in the rough
don't count your chickens
don't put all your eggs in one basket
down and out
down to earth
dry as a bone
dull as dishwater
early bird catches the worm
easier said than done
easy as pie
every cloud has a silver lining
every dog has its day
face the music
fair and square
fall on deaf ears
far and wide
fat chance
few and far between
fight fire with fire
fit as a fiddle
flat as a pancake
fly off the handle
food for thought
for all intents and purposes
for the umpteenth time
free as a bird
fresh as a daisy
from dawn till dusk
from the bottom of my heart
get a grip
get cold feet
give the benefit of the doubt
go the extra mile
good as gold
grass is always greener
green with envy
hand over fist
hang in there
happy as a clam
hard as nails
haste makes waste
head over heels
heart of gold
heart of stone
hit the ground running
hit the hay
hit the nail on the head
hit the road
hit the sack
hold your horses
hook, line and sinker
hot off the press
if the shoe fits
in a nutshell
in a pickle
in a heartbeat
in hot water
in one ear and out the other
in the blink of an eye
in the heat of the moment
in the nick of time
in the same boat
it goes without saying
it's a small world
it's not rocket science
jump on the bandwagon
jump the gun
just what the doctor ordered
keep a low profile
keep your chin up
kill two birds with one stone
knock on wood
knock your socks off
know the ropes
last but not least
leave no stone unturned
let sleeping dogs lie
let the cat out of the bag
light as a feather
like a kid in a candy store
like two peas in a pod
little by little
live and learn
lock, stock and barrel
long story short
mad as a hatter
make ends meet
method to the madness
more than meets the eye
needle in a haystack
neither here nor there
nip it in the bud
no pain, no gain
no time like the present
not my cup of tea
off the beaten path
on cloud nine
on pins and needles
on the fence
on the same page
on thin ice
once in a blue moon
only time will tell
out of the blue
out of the frying pan into the fire
over the moon
pain in the neck
par for the course
pass with flying colors
peace and quiet
plain as day
play it by ear
plenty of fish in the sea
pretty as a picture
pull out all the stops
pull yourself together
pushing up daisies
quiet as a mouse
rain on your parade
raining cats and dogs
read between the lines
ring a bell
rise and shine
rock bottom
rome wasn't built in a day
rule of thumb
run of the mill
safe and sound
scared out of her wits
scared out of his wits
scared to death
see eye to eye
sharp as a tack
short and sweet
sick as a dog
sink or swim
sit on the fence
sleep like a log
slept like a baby
slow as molasses
smart as a whip
so far so good
sour grapes
spill the beans
stick out like a sore thumb
stiff as a board
still waters run deep
straight from the horse's mouth
strong as an ox
take it with a grain of salt
take the bull by the horns
the apple doesn't fall far from the tree
the ball is in your court
the best thing since sliced bread
the elephant in the room
the last straw
the tip of the iceberg
the whole nine yards
the writing on the wall
thick as thieves
think outside the box
through thick and thin
throw in the towel
tie the knot
time flies
time heals all wounds
to make matters worse
tooth and nail
touch and go
tried and true
turn over a new leaf
twist of fate
under the weather
until the cows come home
up in arms
ups and downs
wake-up call
water under the bridge
wear your heart on your sleeve
what goes around comes around
when pigs fly
white as a sheet
whole new ball game
wild goose chase
with bated breath
without a doubt
wolf in sheep's clothing
worth its weight in gold
you can't have your cake and eat it too
you snooze you lose
`;

const BODILY_REACTIONS = `
blood ran cold
her blood ran cold
his blood ran cold
blood boiled
heart skipped a beat
heart pounded in her chest
heart pounded in his chest
heart hammered in her chest
heart hammered in his chest
heart in her throat
heart in his throat
jaw clenched
jaw dropped
clenched her jaw
clenched his jaw
mouth went dry
throat tightened
stomach churned
stomach dropped
stomach lurched
stomach twisted into knots
knot in her stomach
knot in his stomach
a shiver ran down her spine
a shiver ran down his spine
chill ran down her spine
chill ran down his spine
the hairs on the back of her neck stood up
the hairs on the back of his neck stood up
hairs on the back of her neck
hairs on the back of his neck
fists clenched
clenched her fists
clenched his fists
knuckles turned white
white-knuckled grip
bit her lip
bit his lip
chewed her lip
gritted her teeth
gritted his teeth
through gritted teeth
swallowed hard
lump in her throat
lump in his throat
face flushed
cheeks burned
breath caught in her throat
breath caught in his throat
held her breath
held his breath
`;

const APPEARANCE = `
azure eyes
porcelain skin
raven hair
raven locks
piercing blue eyes
piercing green eyes
emerald eyes
sapphire eyes
eyes like pools
chiseled jaw
chiseled features
chiseled abs
alabaster skin
ivory skin
flowing locks
cascading curls
golden locks
silky hair
full lips
pouty lips
rosebud lips
high cheekbones
lithe figure
willowy frame
hourglass figure
broad shoulders
rippling muscles
tall, dark and handsome
tall dark and handsome
drop-dead gorgeous
a face that could launch a thousand ships
eyes sparkled
eyes twinkled
eyes danced
eyes like saucers
smoldering eyes
smoldering gaze
ruggedly handsome
devastatingly handsome
breathtakingly beautiful
`;

const ACTION = `
broke into a run
turned on her heel
turned on his heel
took a step back
took a deep breath
drew a deep breath
ran a hand through her hair
ran a hand through his hair
ran her fingers through her hair
ran his fingers through his hair
shrugged her shoulders
shrugged his shoulders
nodded her head
nodded his head
rolled her eyes
rolled his eyes
spun on her heel
spun on his heel
paced back and forth
burst through the door
crept down the hallway
in one fluid motion
in one swift motion
with lightning speed
faster than the eye could see
out of the corner of her eye
out of the corner of his eye
froze in her tracks
froze in his tracks
stopped dead in her tracks
stopped dead in his tracks
dead in its tracks
without missing a beat
before she knew it
before he knew it
sprang into action
leapt to her feet
leapt to his feet
jumped to her feet
jumped to his feet
scrambled to her feet
scrambled to his feet
stood her ground
stood his ground
rooted to the spot
made a beeline for
dove for cover
`;

const EYES_HEART_BREATH = `
her eyes widened
his eyes widened
eyes widened in surprise
eyes narrowed
eyes went wide
eyes flashed
eyes blazed
eyes filled with tears
eyes glistened
eyes brimmed with tears
tears welled up
tears streamed down her face
tears streamed down his face
tears stung her eyes
tears stung his eyes
a single tear rolled down her cheek
a single tear rolled down his cheek
a lone tear
their eyes met
their eyes locked
gazes locked
stared into her eyes
stared into his eyes
lost in her eyes
lost in his eyes
piercing gaze
steely gaze
icy glare
shot her a look
shot him a look
heart pounded
heart hammered
heart thudded
heart thundered
heart fluttered
heart raced
heart leapt
heart sank
heart swelled
heart shattered
heart ached
heart was in her throat
heart was in his throat
heart beat wildly
heart threatened to burst
breath hitched
her breath caught
his breath caught
breathed a sigh of relief
sigh of relief
let out a breath
let out a breath she didn't know she'd been holding
let out a breath he didn't know he'd been holding
breath she didn't know she was holding
breath he didn't know he was holding
let out a long sigh
sighed heavily
heaved a sigh
exhaled slowly
breathless with anticipation
took her breath away
took his breath away
`;

const FACES = `
her face fell
his face fell
face went pale
face drained of color
blood drained from her face
blood drained from his face
turned beet red
turned bright red
blushed furiously
blushed a deep crimson
cheeks flushed
cheeks reddened
flushed with embarrassment
a slow smile spread across her face
a slow smile spread across his face
smile spread across her face
smile spread across his face
grinned from ear to ear
a smile tugged at her lips
a smile tugged at his lips
the corners of her mouth
the corners of his mouth
the ghost of a smile
a wry smile
a crooked smile
forced a smile
plastered a smile
brow furrowed
furrowed her brow
furrowed his brow
raised an eyebrow
arched an eyebrow
quirked an eyebrow
`;

const SPINE_AND_SKIN = `
sent shivers down her spine
sent shivers down his spine
shivers down her spine
shivers down his spine
spine tingled
her skin crawled
his skin crawled
skin prickled
goosebumps
gooseflesh
made her skin crawl
made his skin crawl
every nerve in her body
every nerve in his body
every fiber of her being
every fiber of his being
`;

const RACING_THOUGHTS = `
her mind raced
his mind raced
thoughts raced
her head was spinning
his head was spinning
mind went blank
mind reeling
the world spun
the world tilted
a million thoughts
a thousand thoughts raced
couldn't believe her eyes
couldn't believe his eyes
couldn't believe her ears
couldn't believe his ears
`;

const VOICES = `
voice barely above a whisper
barely above a whisper
voice dripping with sarcasm
dripping with sarcasm
her voice cracked
his voice cracked
voice trembled
voice wavered
her voice broke
his voice broke
husky voice
voice like velvet
voice like honey
a voice in the back of her mind
a voice in the back of his mind
in a hushed tone
hushed tones
said through gritted teeth
`;

const SILENCE_AND_TENSION = `
deafening silence
the silence was deafening
an awkward silence
silence fell
an eerie silence
an uneasy silence
a heavy silence
you could hear a pin drop
could have heard a pin drop
cut the tension with a knife
the tension was palpable
tension hung in the air
thick with tension
the air crackled
electricity in the air
the calm before the storm
`;

const FREEZING_AND_TIME = `
frozen in place
frozen to the spot
her blood froze
his blood froze
paralyzed with fear
frozen with fear
time stood still
time seemed to stop
time seemed to slow down
everything happened in slow motion
in slow motion
for what seemed like an eternity
what felt like an eternity
seemed like an eternity
for a split second
in a split second
a heartbeat later
`;

const KNEES_AND_WAVES = `
knees buckled
her knees buckled
his knees buckled
knees went weak
weak in the knees
weak at the knees
legs turned to jelly
knees turned to jelly
fell to her knees
fell to his knees
dropped to her knees
dropped to his knees
a wave of relief
a wave of nausea
a wave of panic
a wave of fear
a wave of sadness
waves of emotion
a flood of emotions
a rush of adrenaline
adrenaline coursed through her veins
adrenaline coursed through his veins
coursed through her veins
coursed through his veins
seething with rage
consumed by guilt
overwhelmed with emotion
a pang of guilt
a pang of regret
a twinge of guilt
a stab of jealousy
pit of her stomach
pit of his stomach
a sinking feeling
an icy hand gripped her heart
an icy hand gripped his heart
cried her eyes out
cried his eyes out
burst into tears
sobbed uncontrollably
tears of joy
`;

const LANDSCAPE_AND_WEATHER = `
rolling hills
sun-dappled
sun-kissed
blanket of snow
carpet of leaves
dark and stormy night
a storm was brewing
storm clouds gathered
the wind howled
howling wind
rain lashed against the window
bone-chilling cold
biting cold
crisp autumn air
crisp morning air
lush meadows
babbling brook
crystal clear water
azure sky
cloudless sky
clear blue sky
blood-red sky
the moon hung low
pale moonlight
bathed in moonlight
bathed in golden light
the first rays of dawn
the break of dawn
dawn broke
the sun beat down
sweltering heat
the heat was oppressive
fog rolled in
shrouded in mist
shrouded in darkness
pitch black
inky blackness
inky darkness
an eerie glow
dappled sunlight
towering trees
majestic mountains
snow-capped peaks
snow-capped mountains
shimmering lake
fields of gold
stars twinkled
a sea of stars
a canopy of stars
`;

const ROMANCE = `
sparks flew
butterflies in her stomach
butterflies in his stomach
love at first sight
swept her off her feet
swept him off his feet
swept off her feet
electricity shot through her
electricity shot through him
a jolt of electricity
their lips met
pulled her into his arms
pulled him into her arms
melted into his arms
melted into her arms
in each other's arms
soul mate
meant to be
made for each other
the one that got away
happily ever after
stole her heart
stole his heart
lost in the moment
the rest of the world faded away
couldn't take her eyes off him
couldn't take his eyes off her
starry-eyed
a whirlwind romance
forbidden love
love triangle
`;

const COMBAT = `
squeezed the trigger
pulled the trigger
with deadly precision
a hail of bullets
bullets whizzed past
the blade sang
steel clashed
steel rang against steel
clash of steel
drew her sword
drew his sword
unsheathed her sword
unsheathed his sword
let out a battle cry
blood-curdling scream
a bloodcurdling scream
the battle raged
fought like a lion
dodged the blow
parried the blow
a fatal blow
mortally wounded
with her last breath
with his last breath
the enemy was closing in
surrounded on all sides
outnumbered and outgunned
a fight to the death
fight to the death
live to fight another day
locked and loaded
the smell of gunpowder
`;

const FANTASY = `
chosen one
the prophecy foretold
an ancient prophecy
the prophecy spoke of
little did she know
little did he know
little did they know
an ancient evil
the dark lord
forces of darkness
the forces of evil
since the dawn of time
a land far away
far, far away
once upon a time
the fate of the world
the fate of the kingdom
the fate of the realm
destined for greatness
wise old wizard
a wise old man
a mysterious stranger
a hooded figure
a cloaked figure
glowing runes
crackling with magic
crackling with energy
a surge of power
the last of her kind
the last of his kind
orphaned farm boy
the ancient texts
`;

const SCIENCE_FICTION = `
resistance is futile
self-destruct sequence
initiate self-destruct
at warp speed
light years away
light-years away
the mother ship
in a galaxy far away
shields are down
we come in peace
take me to your leader
the future of humanity
the fate of humanity
the last hope for humanity
humanity's last hope
alien invasion
the machines took over
the colony ship
jump to hyperspace
`;

const STOCK_DIALOGUE = `
we need to talk
i can explain
trust me
it's not what it looks like
it's not what you think
this isn't over
you haven't seen the last of me
so we meet again
i have a bad feeling about this
a bad feeling about this
what have i done
don't you dare
over my dead body
you'll never get away with this
you'll pay for this
i'm not going anywhere
it's now or never
it's too quiet
we've got company
let's get out of here
you just don't get it
it's complicated
leave me alone
it's a trap
cover me
follow that car
stay with me
don't leave me
you're not alone
long time no see
if looks could kill
you and what army
is that all you've got
not on my watch
we're not so different, you and i
you don't understand
this changes everything
there's no time to explain
there's no going back
i know what i saw
`;

const STOCK_TRANSITIONS = `
without warning
just then
suddenly, out of nowhere
out of nowhere
all of a sudden
the next thing she knew
the next thing he knew
little did she realize
little did he realize
at that very moment
at long last
as fate would have it
it all started when
it was then that
it was at that moment
much to her surprise
much to his surprise
much to her dismay
much to his dismay
it was only a matter of time
only a matter of time
as if on cue
right on cue
little did anyone know
`;

const STOCK_ATMOSPHERE = `
the sun dipped below the horizon
the sun sank below the horizon
the sun disappeared below the horizon
middle of nowhere
in the middle of nowhere
godforsaken place
this godforsaken place
a chill in the air
an eerie feeling
an ominous feeling
eerily quiet
deathly quiet
deathly silent
quiet as the grave
the witching hour
shadows danced
shadows lengthened
flickering candlelight
flickering torchlight
the stench of death
the smell of death
the air was thick with
an oppressive silence
dark and foreboding
ominous clouds
a sense of foreboding
something wasn't right
something felt off
an abandoned warehouse
creaking floorboards
the floorboards creaked
the door creaked open
a dimly lit room
dimly lit
a dark alley
rain-slicked streets
smoke-filled room
the old mansion on the hill
`;

const entries = (block: string): string[] =>
  block
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "");

/** Every entry in dictionary order. */
export const CLICHE_ENTRIES: readonly string[] = [
  IDIOMS,
  BODILY_REACTIONS,
  APPEARANCE,
  ACTION,
  EYES_HEART_BREATH,
  FACES,
  SPINE_AND_SKIN,
  RACING_THOUGHTS,
  VOICES,
  SILENCE_AND_TENSION,
  FREEZING_AND_TIME,
  KNEES_AND_WAVES,
  LANDSCAPE_AND_WEATHER,
  ROMANCE,
  COMBAT,
  FANTASY,
  SCIENCE_FICTION,
  STOCK_DIALOGUE,
  STOCK_TRANSITIONS,
  STOCK_ATMOSPHERE,
].flatMap(entries);

/** The entries as a set, for the exact test of an already lower-cased, trimmed phrase. */
export const CLICHE_SET: ReadonlySet<string> = new Set(CLICHE_ENTRIES);
