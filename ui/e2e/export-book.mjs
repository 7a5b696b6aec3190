// A small book with everything an export prints: non-ASCII text, book data, an outline, a part with
// chapters and scenes, a chapter of its own, characters linked to each other and a world item.
// Made through the core of a running test host (`host.ok`); answers the project record.
export async function makeExportBook(host, title = "Zoë's Brücke: Ein Roman") {
  const book = await host.ok("create_project", { input: { title, idea: "Eine Brücke über den Fluss." } });
  await host.ok("update_project", {
    id: book.id,
    input: {
      author: "Zoë Ångström",
      publisher: "Kleiner Verlag",
      frontMatter: "Für meine Schwester.",
      acknowledgements: "Danke an alle, die gelesen haben.",
      outline: {
        acts: [
          { id: "act_1", title: "Aufbruch", description: "Der Anfang.", scenes: [{ id: "scene_1", title: "Am Ufer", summary: "Sie wartet.", pov: "Zoë" }] },
          { id: "act_2", title: "", description: "", chapters: [{ id: "scene_2", title: "", summary: "Die Brücke fällt." }] },
        ],
      },
    },
  });
  const chapter = (input) => host.ok("create_chapter", { input: { projectId: book.id, ...input } });
  const part = await chapter({ title: "Erster Teil", nodeType: "PART" });
  const one = await chapter({ title: "Kapitel Eins", nodeType: "CHAPTER", parentId: part.id, content: "Der Morgen war kalt.\n\n* * *\n\nÜber der Stadt lag Nebel." });
  await chapter({ title: "Szene am Fluss", nodeType: "SCENE", parentId: one.id, content: "Das Wasser rauschte — laut & schnell." });
  await chapter({ title: "Kapitel Zwei", nodeType: "CHAPTER", parentId: part.id, content: "## Später\nAm Abend kam der Regen." });
  await chapter({ title: "Epilog", nodeType: "CHAPTER", content: "Ende.\nМы ждём рассвета." });
  const zoe = await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Zoë Brand", profession: "Fährfrau" } } } });
  const jan = await host.ok("create_character", { input: { projectId: book.id, payload: { coreInfo: { fullName: "Jan Øster" } } } });
  await host.ok("create_relationship", { input: { projectId: book.id, characterId1: zoe.id, characterId2: jan.id, type: "FAMILY", description: "Geschwister" } });
  await host.ok("create_worldbuilding_item", { input: { projectId: book.id, type: "LOCATION", name: "Die Brücke", data: { description: "Alt" } } });
  return book;
}
