// Reading Scrivener project folders: finding the project file, the binder walk and its sections,
// documents in both folder layouts, character and place sheets, and hostile project files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>

#include "transfer/scrivener_reader.h"

namespace tallowind::transfer {
namespace {

namespace fs = std::filesystem;

// A folder made afresh under the system's temporary folder, removed with all its contents when the
// object goes.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "tallowind-scriv-XXXXXX").string();
    // mkdtemp replaces the trailing X's in the buffer itself and creates a folder with that unique
    // name.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  // Binary mode writes the bytes unchanged; the stream is a temporary, so it is flushed and closed
  // by the end of the statement.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Documents held in memory, by identifier.
struct MemoryDocs {
  // Document texts keyed by binder id; an id missing here reads as no document.
  std::map<std::string, std::string> texts;
  std::map<std::string, std::string> synopses;
  // The lambdas capture this, so the MemoryDocs must outlive the returned ScrivenerDocuments and
  // every call made through it.
  ScrivenerDocuments docs() const {
    return ScrivenerDocuments{[this](const std::string& id) -> std::optional<std::string> {
                                const auto it = texts.find(id);
                                return it == texts.end() ? std::nullopt : std::optional(it->second);
                              },
                              [this](const std::string& id) -> std::optional<std::string> {
                                const auto it = synopses.find(id);
                                return it == synopses.end() ? std::nullopt : std::optional(it->second);
                              }};
  }
};

// Values are pasted in unescaped, which lets tests put entities, control bytes or raw markup into
// a title.
std::string item(std::string_view id, std::string_view type, std::string_view title, std::string_view children = "",
                 std::string_view icon = "") {
  std::string xml = "<BinderItem UUID=\"" + std::string(id) + "\" Type=\"" + std::string(type) + "\"><Title>" +
                    std::string(title) + "</Title>";
  // An empty icon writes no MetaData element at all, and empty children no Children element.
  if (!icon.empty()) xml += "<MetaData><IconFileName>" + std::string(icon) + "</IconFileName></MetaData>";
  if (!children.empty()) xml += "<Children>" + std::string(children) + "</Children>";
  return xml + "</BinderItem>";
}

// extra sits between the root and Binder, where tests put a TemplateFolderUUID.
std::string binder(std::string_view items, std::string_view extra = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ScrivenerProject>" + std::string(extra) + "<Binder>" +
         std::string(items) + "</Binder></ScrivenerProject>";
}

// Walks XML held in memory under the title "Book"; the default MemoryDocs is an empty temporary
// that lives until walk returns, so items get no text or synopsis.
Result<ScrivenerProject> walk(const std::string& xml, const MemoryDocs& docs = {}) {
  return walk_scrivx(xml, "Book", docs.docs());
}

// The items of a walk as "title:sort[children]" for compact comparison.
std::string shape(const std::vector<ScrivenerItem>& items) {
  // Pre-order: a chapter with two scenes followed by a leaf reads "Chapter:0[Scene 1:1 Scene 2:2]
  // Next:3", since sort_order counts across depth.
  std::string out;
  for (const auto& it : items) {
    if (!out.empty()) out += ' ';
    out += it.title + ":" + std::to_string(it.sort_order);
    if (!it.children.empty()) out += "[" + shape(it.children) + "]";
  }
  return out;
}

// The draft folder itself makes no item, so this binder walks to "One:0 Two:1".
const std::string kDraftTwo = item("D", "DraftFolder", "Draft", item("a", "Text", "One") + item("b", "Text", "Two"));

TEST(ScrivenerFixture, ReadsTheWholeProject) {
  // TALLOWIND_FIXTURES names the folder holding the sample projects.
  const auto project = parse_scrivener_project(std::string(TALLOWIND_FIXTURES) + "/scrivener/Harbour Lights.scriv");
  ASSERT_TRUE(project) << project.error();
  const auto& p = project.value();
  EXPECT_EQ(p.title, "Harbour Lights");
  // The scenes take 1 and 2 inside The Storm, and Low Tide, after them, takes 3.
  EXPECT_EQ(shape(p.items), "The Storm:0[Landfall:1 The Lamp Room:2] Low Tide:3");
  EXPECT_EQ(p.items[0].content, "The storm came in from the west.");
  EXPECT_EQ(p.items[0].item_type, "Folder");
  // A paragraph break in the document becomes one newline in content.
  EXPECT_EQ(p.items[0].children[0].content, "Maren saw the boat at dawn.\nThe keeper\u2019s lamp was dark.");
  EXPECT_EQ(p.items[0].children[0].synopsis, "Maren finds the boat.");
  EXPECT_EQ(p.items[0].children[1].content,
            "Inside the lamp room it smelled of oil \u2014 and salt.\n\nCaf\u00e9 cups lay broken.");
  // A document without a synopsis keeps none, and the JSON below writes it as null.
  EXPECT_EQ(p.items[0].children[1].synopsis, std::nullopt);
  ASSERT_EQ(p.characters.size(), 1u);
  EXPECT_EQ(p.characters[0].name, "Maren Holt");
  EXPECT_EQ(p.characters[0].age, "34");
  EXPECT_EQ(p.characters[0].location, "Harbour Row");
  EXPECT_EQ(p.characters[0].role, "The keeper\u2019s daughter");
  EXPECT_EQ(p.characters[0].goal, "Relight the lamp");
  ASSERT_EQ(p.places.size(), 1u);
  EXPECT_EQ(p.places[0].full_name, "The Old Lighthouse");
  EXPECT_EQ(p.places[0].location, "North Point");
  EXPECT_EQ(p.places[0].description, "White stone, ninety steps.");
  EXPECT_EQ(p.front_matter, std::nullopt);

  // The JSON writes every field, null ones included, so key counts stay fixed.
  const auto json = to_json(p);
  // The fixture's "Tide tables" text must reach no part of the JSON.
  EXPECT_EQ(json.dump().find("Tide tables"), std::string::npos);
  EXPECT_TRUE(json["frontMatter"].is_null());
  EXPECT_TRUE(json["items"][0]["children"][1]["synopsis"].is_null());
  // 14 keys for each character and 12 for each place, present whether filled or not.
  EXPECT_EQ(json["characters"][0].size(), 14u);
  EXPECT_EQ(json["places"][0].size(), 12u);
}

TEST(ScrivenerFixture, PageHeadersAndFootersStayOutOfTheText) {
  // Documents written by LibreOffice with a page-number footer on every page.
  const auto project = parse_scrivener_project(std::string(TALLOWIND_FIXTURES) + "/scrivener/Page Footers.scriv");
  ASSERT_TRUE(project) << project.error();
  const auto& p = project.value();
  ASSERT_EQ(p.items.size(), 1u);
  EXPECT_EQ(p.items[0].content,
            "Maren saw the boat at dawn.\nThe boat is the Kittiwake.\nThe keeper\u2019s lamp was dark.");
  ASSERT_EQ(p.characters.size(), 1u);
  EXPECT_EQ(p.characters[0].age, "34");
  EXPECT_EQ(p.characters[0].location, "Harbour Row");
  EXPECT_EQ(p.characters[0].role, "The keeper\u2019s daughter");
  ASSERT_EQ(p.places.size(), 1u);
  EXPECT_EQ(p.places[0].full_name, "The Old Lighthouse");
  EXPECT_EQ(p.places[0].location, "North Point");
}

TEST(ScrivenerFixture, FootnotesAndTablesKeepTheirText) {
  // A document written by LibreOffice: a footnote cited in the middle of a paragraph, then a table.
  const auto project = parse_scrivener_project(std::string(TALLOWIND_FIXTURES) + "/scrivener/Station Clock.scriv");
  ASSERT_TRUE(project) << project.error();
  const auto& p = project.value();
  ASSERT_EQ(p.items.size(), 1u);
  EXPECT_EQ(p.items[0].content,
            "The station clock said midnight. Ada read the board.\n"
            "The clock had been wrong since 1974.\n"
            "Train\tLeaves\tPlatform\n"
            "Night Express\t23:40\t4\n"
            "She ran for platform four.");
}

// Reads the folder on a thread of its own. A read held up by a pipe must fail the test rather than
// stall the suite: after a generous guard the pipes are opened for writing, which lets it end.
Result<ScrivenerProject> parse_guarded(const fs::path& folder, const std::vector<fs::path>& pipes) {
  // launch::async forces a thread of its own; a deferred task would run on the test's thread
  // inside get, where the guard could never fire.
  auto reading = std::async(std::launch::async, [folder] { return parse_scrivener_project(folder.string()); });
  if (reading.wait_for(std::chrono::minutes(2)) == std::future_status::timeout) {
    ADD_FAILURE() << "reading the project never ended";
    for (const auto& pipe : pipes) {
      // Opening a FIFO for writing lets a reader blocked in its open go on, and closing at once
      // gives that reader end-of-file; O_NONBLOCK makes the open fail instead of waiting when no
      // reader holds the pipe.
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  }
  // get still waits; once the pipes are opened the read can end, and its result decides the test.
  return reading.get();
}

// One hostile layout of the project file and the exact error it must give.
struct HostileProjectCase {
  const char* name;
  // Makes the project file in `folder`; `outside` is a folder beside the chosen one. Answers the
  // pipes it made.
  std::function<std::vector<fs::path>(const fs::path& folder, const fs::path& outside)> make;
  // The whole error text expected, compared exactly.
  std::string error;
};

class HostileProjectFile : public testing::TestWithParam<HostileProjectCase> {};

TEST_P(HostileProjectFile, IsRefusedAtOnce) {
  // Each case gets a fresh folder holding Book.scriv and a sibling folder named elsewhere.
  TempFolder temp;
  const fs::path folder = temp.path() / "Book.scriv";
  const fs::path outside = temp.path() / "elsewhere";
  fs::create_directories(folder);
  fs::create_directories(outside);
  // The pipes are returned only so parse_guarded can unblock a read held up by them.
  const auto pipes = GetParam().make(folder, outside);
  const auto result = parse_guarded(folder, pipes);
  // Any project read from the folder fails the case.
  ASSERT_FALSE(result) << "read a project from it";
  EXPECT_EQ(result.error(), GetParam().error);
}

std::vector<fs::path> make_pipe(const fs::path& path) {
  // 0600 gives the owner read and write; a failed mkfifo is recorded, and the path is still
  // returned.
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return {path};
}

// A pipe in `where` and the project file as a link to it.
std::vector<fs::path> linked_pipe(const fs::path& folder, const fs::path& where) {
  auto pipes = make_pipe(where / "pipe");
  // The link is named like the project file, so the reader meets the pipe through it.
  fs::create_symlink(where / "pipe", folder / "Book.scrivx");
  return pipes;
}

// A pipe is refused for its type; a link is followed only while its target stays inside the chosen
// folder, and one that leaves is refused even when its target is an ordinary project file; a
// folder or a dangling link gives the system's error text; white space alone counts as empty; 300
// nested Children inside ScrivenerProject and Binder go past the limit of 256 levels.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileProjectFile,
    testing::Values(
        HostileProjectCase{"Pipe", [](const fs::path& folder, const fs::path&) { return make_pipe(folder / "Book.scrivx"); },
                           "Cannot read .scrivx file: it is not an ordinary file"},
        HostileProjectCase{"LinkToAPipe",
                           [](const fs::path& folder, const fs::path&) { return linked_pipe(folder, folder); },
                           "Cannot read .scrivx file: it is not an ordinary file"},
        HostileProjectCase{"LinkToAPipeOutside",
                           [](const fs::path& folder, const fs::path& outside) { return linked_pipe(folder, outside); },
                           "Cannot read .scrivx file: it is a link to a file outside the chosen folder"},
        HostileProjectCase{"LinkToAProjectOutside",
                           [](const fs::path& folder, const fs::path& outside) {
                             // An ordinary, readable project file outside the chosen folder.
                             write_file(outside / "Other.scrivx", binder(kDraftTwo));
                             fs::create_symlink(outside / "Other.scrivx", folder / "Book.scrivx");
                             return std::vector<fs::path>{};
                           },
                           "Cannot read .scrivx file: it is a link to a file outside the chosen folder"},
        HostileProjectCase{"Folder",
                           [](const fs::path& folder, const fs::path&) {
                             // A folder named like the project file, where the file should be.
                             fs::create_directories(folder / "Book.scrivx");
                             return std::vector<fs::path>{};
                           },
                           "Cannot read .scrivx file: Is a directory"},
        HostileProjectCase{"DanglingLink",
                           [](const fs::path& folder, const fs::path&) {
                             // The link points at a name never created.
                             fs::create_symlink(folder / "gone", folder / "Book.scrivx");
                             return std::vector<fs::path>{};
                           },
                           "Cannot read .scrivx file: No such file or directory"},
        HostileProjectCase{"Empty",
                           [](const fs::path& folder, const fs::path&) {
                             // A space and a newline only.
                             write_file(folder / "Book.scrivx", " \n");
                             return std::vector<fs::path>{};
                           },
                           "XML parse error: the project file is empty"},
        HostileProjectCase{"NestedTooDeep",
                           [](const fs::path& folder, const fs::path&) {
                             std::string deep;
                             // None of these elements is ever closed; the nesting error is still
                             // the one reported.
                             for (int i = 0; i < 300; ++i) deep += "<Children>";
                             write_file(folder / "Book.scrivx", binder(deep));
                             return std::vector<fs::path>{};
                           },
                           "XML parse error: the project file is not valid at line 1: its elements are nested more "
                           "than 256 deep"}),
    [](const testing::TestParamInfo<HostileProjectCase>& info) { return info.param.name; });

// The project file lives in Versions and is reached through a link at the top of the folder.
TEST(ScrivenerFolder, AProjectFileLinkedWithinTheFolderIsRead) {
  TempFolder temp;
  const fs::path folder = temp.path() / "Book.scriv";
  write_file(folder / "Versions" / "Book.scrivx", binder(kDraftTwo));
  // The target stays inside the chosen folder, so this link is followed.
  fs::create_symlink(folder / "Versions" / "Book.scrivx", folder / "Book.scrivx");
  const auto result = parse_scrivener_project(folder.string());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(shape(result.value().items), "One:0 Two:1");
}

TEST(ScrivenerFolder, ReadingOneProjectHasABudget) {
  // Three hundred items on one document: each reads it again, so the project reads 300 times its size.
  TempFolder temp;
  const fs::path folder = temp.path() / "Book.scriv";
  std::string items;
  // All 300 items share the id "same", so each of them reads that one document.
  for (int i = 0; i < 300; ++i) {
    items += "<BinderItem UUID=\"same\" Type=\"Text\"><Title>Scene</Title></BinderItem>";
  }
  const std::string xml = binder("<BinderItem UUID=\"D\" Type=\"DraftFolder\"><Children>" + items +
                                 "</Children></BinderItem>");
  write_file(folder / "Book.scrivx", xml);
  // Seven bytes of header, 10,000 x's and a closing brace make 10,008 bytes, so 300 readings count
  // 3,002,400 bytes on top of the project file.
  const std::string document = "{\\rtf1 " + std::string(10'000, 'x') + "}";
  write_file(folder / "Files" / "Docs" / "same.rtf", document);

  // A budget of exactly that total is enough: the limit includes its last byte.
  const auto within = parse_scrivx(folder / "Book.scrivx", folder, xml.size() + 300 * document.size());
  ASSERT_TRUE(within) << within.error();
  EXPECT_EQ(within.value().items.size(), 300u);
  EXPECT_EQ(within.value().items.back().content, std::string(10'000, 'x'));

  // One byte less is refused; the message names 256 MB whatever budget is passed in.
  EXPECT_EQ(parse_scrivx(folder / "Book.scrivx", folder, xml.size() + 300 * document.size() - 1).error(),
            "This Scrivener project is too large to import: its documents together are larger than 256 MB.");
  // One document larger than the whole budget is refused just as well.
  EXPECT_EQ(parse_scrivx(folder / "Book.scrivx", folder, xml.size() + 100).error(),
            "This Scrivener project is too large to import: its documents together are larger than 256 MB.");
}

TEST(ScrivenerFolder, RefusesWhatIsNoProject) {
  TempFolder temp;
  // A path that does not exist is reported as not a directory.
  EXPECT_EQ(parse_scrivener_project((temp.path() / "missing").string()).error(),
            "Not a directory: " + (temp.path() / "missing").string());
  // The extension match is case-sensitive, so Book.SCRIVX is not taken as the project file.
  write_file(temp.path() / "Book.SCRIVX", binder(kDraftTwo));
  EXPECT_EQ(parse_scrivener_project(temp.path().string()).error(), "No .scrivx file found in the selected folder");

  // A byte that is not UTF-8 gives a read error rather than a parse error; Book.SCRIVX is still
  // there and still passed over.
  write_file(temp.path() / "Bad.scrivx", "<Binder>\xff</Binder>");
  EXPECT_EQ(parse_scrivener_project(temp.path().string()).error().rfind("Cannot read .scrivx file: ", 0), 0u);
}

TEST(ScrivenerFolder, RefusesAProjectFileOverTheLimit) {
  TempFolder temp;
  const fs::path file = temp.path() / "Huge.scrivx";
  write_file(file, binder(kDraftTwo));
  // resize_file pads with zero bytes to one past kScrivenerReadLimit, and the size alone is
  // refused.
  fs::resize_file(file, kScrivenerReadLimit + 1);
  EXPECT_EQ(parse_scrivener_project(temp.path().string()).error(), "Cannot read .scrivx file: file too large");
}

TEST(ScrivenerFolder, TitleFallsBackWhenTheStemIsNotText) {
  TempFolder temp;
  // The stem's bytes are not UTF-8, so they cannot become the title.
  write_file(temp.path() / "\xff\xfe.scrivx", binder(kDraftTwo));
  const auto project = parse_scrivener_project(temp.path().string());
  ASSERT_TRUE(project) << project.error();
  EXPECT_EQ(project.value().title, "Untitled Scrivener Project");
}

// XML that must be refused and the exact error it must give.
struct XmlErrorCase {
  const char* name;
  std::string xml;
  std::string error;
};

// Parameterized over XmlErrorCase; each case is walked in memory through walk.
class ScrivenerXmlError : public testing::TestWithParam<XmlErrorCase> {};

// Says what is wrong with the file in our words; the reader's own text, written for programmers,
// follows only where we have none.
TEST_P(ScrivenerXmlError, SaysWhatIsWrong) { EXPECT_EQ(walk(GetParam().xml).error(), GetParam().error); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ScrivenerXmlError,
    testing::Values(
        XmlErrorCase{"UndeclaredEntity", binder(item("D", "DraftFolder", "Draft", item("a", "Text", "One &nbsp; Two"))),
                     "XML parse error: the project file is not valid at line 1: it uses the entity &nbsp; which it "
                     "never declares"},
        XmlErrorCase{"ControlCharacter", binder(item("D", "DraftFolder", "Draft", item("a", "Text", "One \x01"))),
                     "XML parse error: the project file is not valid at line 1: it holds a character that XML does "
                     "not allow"},
        XmlErrorCase{"NothingButWhiteSpace", "\n\t ", "XML parse error: the project file is empty"},
        XmlErrorCase{"MismatchedTags", "<ScrivenerProject>\n<Binder><BinderItem></Binder>",
                     "XML parse error: the project file is not valid at line 2 (Opening and ending tag mismatch: "
                     "BinderItem line 2 and Binder)"}),
    [](const testing::TestParamInfo<XmlErrorCase>& info) { return info.param.name; });

// Predefined entities and decimal and hexadecimal character references are all decoded inside a
// title.
TEST(ScrivenerXml, PredefinedAndCharacterEntitiesAreDecoded) {
  const auto result = walk(binder(item("D", "DraftFolder", "Draft", item("a", "Text", "Tom &amp; Jerry &#8212; &#x41;"))));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().items[0].title, "Tom & Jerry \u2014 A");
}

TEST(ScrivenerXml, NeverLoadsOrExpandsDeclaredEntities) {
  TempFolder temp;
  // The file exists on disk, so its text turning up in a title would show an external entity had
  // been loaded.
  write_file(temp.path() / "secret.txt", "SECRET-CONTENT");
  // Declares an external general entity, an internal one, and an external parameter entity that
  // the DTD itself references.
  const std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE ScrivenerProject [<!ENTITY ext SYSTEM \"file://" +
                              (temp.path() / "secret.txt").string() +
                              "\"><!ENTITY inner \"INNER-TEXT\"><!ENTITY % pe SYSTEM \"file://" +
                              (temp.path() / "secret.txt").string() + "\"> %pe;]>";
  const std::string xml = doctype + "<ScrivenerProject><Binder>" +
                          item("D", "DraftFolder", "Draft", item("a", "Text", "A&ext;B&inner;C")) +
                          "</Binder></ScrivenerProject>";
  // Declared entities are dropped, not expanded: "A&ext;B&inner;C" gives "ABC", with neither the
  // file's text nor the internal replacement.
  const auto result = walk_scrivx(xml, "Book", MemoryDocs{}.docs());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result.value().items[0].title, "ABC");
}

TEST(ScrivenerXml, EntityAmplificationIsRefused) {
  // l0 is "lol" and each of l1 to l9 holds ten references to the one below, so l9 would expand to
  // 10^9 copies of "lol", three billion characters.
  std::string doctype = "<?xml version=\"1.0\"?><!DOCTYPE ScrivenerProject [<!ENTITY l0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    doctype += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) doctype += "&l" + std::to_string(i - 1) + ";";
    doctype += "\">";
  }
  doctype += "]>";
  // l9 is used both in an attribute and in a title.
  const std::string xml = doctype + "<ScrivenerProject><Binder><BinderItem UUID=\"&l9;\" Type=\"DraftFolder\">"
                                    "<Title>&l9;</Title><Children>" +
                          item("a", "Text", "One") + "</Children></BinderItem></Binder></ScrivenerProject>";
  const auto result = walk_scrivx(xml, "Book", MemoryDocs{}.docs());
  // Refused as a parse error, or read without the expansion: never a billion-fold text.
  if (result) {
    // A read that went ahead must stay small; 10,000 bytes is far below any expansion of l9.
    EXPECT_LT(to_json(result.value()).dump().size(), 10000u);
  } else {
    EXPECT_EQ(result.error().rfind("XML parse error: ", 0), 0u);
  }
}

TEST(ScrivenerWalk, DraftFolderItemsBecomeTopLevel) {
  const auto result = walk(binder(kDraftTwo));
  ASSERT_TRUE(result) << result.error();
  // The draft folder's children become top-level items numbered from 0.
  EXPECT_EQ(shape(result.value().items), "One:0 Two:1");
}

TEST(ScrivenerWalk, ChapterFolderHoldsItsScenes) {
  const auto result = walk(binder(item(
      "D", "DraftFolder", "Draft",
      item("c", "Folder", "Chapter", item("s1", "Text", "Scene 1") + item("s2", "Text", "Scene 2")) +
          item("c2", "Text", "Next"))));
  ASSERT_TRUE(result) << result.error();
  // A folder in the draft keeps its scenes as children, and numbering runs on through them.
  EXPECT_EQ(shape(result.value().items), "Chapter:0[Scene 1:1 Scene 2:2] Next:3");
}

// binder_items follow kDraftTwo at the binder's top level; characters and places are the counts
// expected in each list.
struct SectionCase {
  const char* name;
  std::string binder_items;
  std::string items;
  std::size_t characters;
  std::size_t places;
};

class ScrivenerSections : public testing::TestWithParam<SectionCase> {};

TEST_P(ScrivenerSections, ClassifiesContainers) {
  const auto& c = GetParam();
  // The template id has spaces around T, so the reader must trim it to match the folder whose UUID
  // is T.
  const auto result = walk(binder(kDraftTwo + c.binder_items, "<TemplateFolderUUID> T </TemplateFolderUUID>"));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(shape(result.value().items), c.items);
  EXPECT_EQ(result.value().characters.size(), c.characters);
  EXPECT_EQ(result.value().places.size(), c.places);
}

// A top-level folder after the draft is manuscript unless its title or icon marks it as notes; a
// Characters folder yields sheets even through a sub-folder, giving three characters; the folder
// named by the template id is skipped; a Locations icon or a Settings title yields places; a loose
// leaf joins the section of the top-level container before it, so after Research it is skipped; a
// Text item with children classifies its own children afresh; the trash is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrivenerSections,
    testing::Values(
        SectionCase{"IdeasFolderIsManuscript", item("f", "Folder", "Ideas", item("x", "Text", "Idea")),
                    "One:0 Two:1 Ideas:2[Idea:3]", 0, 0},
        SectionCase{"NotesTitleSkipped", item("f", "Folder", "Notes", item("x", "Text", "Idea")), "One:0 Two:1", 0, 0},
        SectionCase{"NotesIconSkipped", item("f", "Folder", "Ideas", item("x", "Text", "Idea"), "Notes Folder.tiff"),
                    "One:0 Two:1", 0, 0},
        SectionCase{"CharacterSubFolder",
                    item("f", "Folder", "Characters",
                         item("g", "Folder", "Family", item("c1", "Text", "Ann") + item("c2", "Text", "Ben")) +
                             "<BinderItem UUID=\"e\" Type=\"Folder\"><Title>Empty</Title></BinderItem>"),
                    "One:0 Two:1", 3, 0},
        SectionCase{"TemplateFolderSkipped", item("T", "Folder", "Characters", item("c1", "Text", "Sheet")),
                    "One:0 Two:1", 0, 0},
        SectionCase{"PlacesByIcon", item("f", "Folder", "World", item("p", "Text", "Mill"), "Locations.png"),
                    "One:0 Two:1", 0, 1},
        SectionCase{"SettingsTitle", item("f", "Folder", "Settings", item("p", "Text", "Mill")), "One:0 Two:1", 0, 1},
        SectionCase{"LeafAfterDraftIsManuscript", item("x", "Text", "Loose"), "One:0 Two:1 Loose:2", 0, 0},
        SectionCase{"LeafAfterResearchSkipped",
                    item("r", "ResearchFolder", "Research", item("y", "Text", "Clip")) + item("x", "Text", "Loose"),
                    "One:0 Two:1", 0, 0},
        SectionCase{"UnclassifiedContainerClassifiesAfresh",
                    item("u", "Text", "Box", item("f", "Folder", "Characters", item("c", "Text", "Cara"))),
                    "One:0 Two:1", 1, 0},
        SectionCase{"TrashSkipped", item("t", "TrashFolder", "Trash", item("x", "Text", "Gone")), "One:0 Two:1", 0, 0}),
    [](const testing::TestParamInfo<SectionCase>& info) { return info.param.name; });

TEST(ScrivenerWalk, LeafBeforeAnyFolderIsSkipped) {
  // A leaf before any folder has no section to join and is skipped; the draft after it is read as
  // usual.
  const auto result = walk(binder(item("x", "Text", "Loose") + kDraftTwo));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(shape(result.value().items), "One:0 Two:1");
}

TEST(ScrivenerWalk, NestedDraftFolderKeepsItsParentOpen) {
  // A draft folder below a chapter makes no item of its own; closing it must not close the chapter.
  const auto result = walk(binder(item(
      "D", "DraftFolder", "Draft",
      item("c", "Folder", "Chapter", item("d2", "DraftFolder", "Inner", item("s", "Text", "Scene")) +
                                         item("t", "Text", "After")))));
  ASSERT_TRUE(result) << result.error();
  // After stays inside Chapter, so the inner draft folder's end did not close it.
  EXPECT_EQ(shape(result.value().items), "Chapter:0[Scene:1 After:2]");
}

// Empty Children elements after Scene make no items and neither end Chapter early nor pull Next
// into it.
TEST(ScrivenerWalk, StrayChildrenElementsChangeNothing) {
  const auto result = walk(binder(
      item("D", "DraftFolder", "Draft",
           item("c", "Folder", "Chapter", item("s", "Text", "Scene") + "<Children><Children></Children></Children>") +
               item("n", "Text", "Next"))));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(shape(result.value().items), "Chapter:0[Scene:1] Next:2");
}

TEST(ScrivenerWalk, FrontMatterAloneIsNotEnough) {
  MemoryDocs docs;
  docs.texts["fm1"] = "Title page";
  const auto xml = binder(item("f", "Folder", "Front Matter", item("fm1", "Text", "Title")));
  // Front matter with its own text still does not count as importable content.
  EXPECT_EQ(walk(xml, docs).error(), "Could not find any importable content in this Scrivener project");

  // With a draft present, front matter texts are joined by a blank line in binder order; they come
  // from the documents, not the titles.
  docs.texts["fm2"] = "Dedication";
  const auto with_draft =
      walk(binder(kDraftTwo + item("f", "Folder", "Front Matter", item("fm1", "Text", "T") + item("fm2", "Text", "D"))),
           docs);
  ASSERT_TRUE(with_draft) << with_draft.error();
  EXPECT_EQ(with_draft.value().front_matter, "Title page\n\nDedication");
}

TEST(ScrivenerWalk, ItemsCarryTextAndDefaults) {
  MemoryDocs docs;
  docs.texts["a"] = "Body";
  docs.synopses["a"] = "Short";
  const auto result =
      walk(binder("<BinderItem ID=\"D\" Type=\"DraftFolder\"><Children><BinderItem ID=\"a\"><Title>  Spaced  </Title>"
                  "</BinderItem><BinderItem><Title>No id</Title></BinderItem></Children></BinderItem>"),
           docs);
  ASSERT_TRUE(result) << result.error();
  const auto& items = result.value().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].uuid, "a");
  // The title is trimmed of the spaces around it.
  EXPECT_EQ(items[0].title, "Spaced");
  // A missing Type reads as Text.
  EXPECT_EQ(items[0].item_type, "Text");
  EXPECT_EQ(items[0].content, "Body");
  EXPECT_EQ(items[0].synopsis, "Short");
  // Without any id the uuid is empty and the item gets no content.
  EXPECT_EQ(items[1].uuid, "");
  EXPECT_EQ(items[1].content, std::nullopt);
}

TEST(ScrivenerDocuments, IdentifiersAreCheckedBeforeAnyPath) {
  TempFolder temp;
  const fs::path docs = temp.path() / "Files";
  const std::string long_id(65, 'a');
  // A file exists at every path the refused ids would lead to, so each nullopt comes from the id
  // check, not from a missing file.
  write_file(docs / "Docs" / (long_id + ".rtf"), "{\\rtf1 long}");
  write_file(docs / "Data" / "x" / "y" / "content.rtf", "{\\rtf1 nested}");
  write_file(temp.path() / "outside.rtf", "{\\rtf1 outside}");
  EXPECT_EQ(rtf_to_text(docs, long_id), std::nullopt);
  // A slash in the id is refused even though Data/x/y/content.rtf exists.
  EXPECT_EQ(rtf_to_text(docs, "x/y"), std::nullopt);
  // Steps up out of Files are refused before any path is built.
  EXPECT_EQ(rtf_to_text(docs, "../../outside"), std::nullopt);
  EXPECT_EQ(rtf_to_text(docs, ""), std::nullopt);
  // 64 characters is the longest id accepted; the 65 above are refused.
  EXPECT_TRUE(is_safe_document_id(std::string(64, 'a')));
  // A dot is not allowed in an id.
  EXPECT_FALSE(is_safe_document_id("a.b"));
}

TEST(ScrivenerDocuments, BothLayoutsNewerFirst) {
  TempFolder temp;
  const fs::path docs = temp.path() / "Files";
  // The older layout keeps the text at Docs/<id>.rtf and the synopsis at Docs/<id>_synopsis.txt.
  write_file(docs / "Docs" / "7.rtf", "{\\rtf1 older}");
  write_file(docs / "Docs" / "7_synopsis.txt", "\x93short\x94");
  EXPECT_EQ(rtf_to_text(docs, "7"), "older");
  // The synopsis bytes are not UTF-8, so they are decoded as Windows-1252.
  EXPECT_EQ(read_synopsis(docs, "7"), "\u201Cshort\u201D");
  // The newer layout, Data/<id>/content.rtf, wins once both exist.
  write_file(docs / "Data" / "7" / "content.rtf", "{\\rtf1 newer}");
  write_file(docs / "Data" / "7" / "synopsis.txt", "\xEF\xBB\xBF  new synopsis \n");
  EXPECT_EQ(rtf_to_text(docs, "7"), "newer");
  // The byte order mark and the white space around the synopsis are removed.
  EXPECT_EQ(read_synopsis(docs, "7"), "new synopsis");
  write_file(docs / "Data" / "8" / "synopsis.txt", "  \n ");
  // A synopsis of white space only is no synopsis.
  EXPECT_EQ(read_synopsis(docs, "8"), std::nullopt);
  // A folder where the file should be is no document.
  fs::create_directories(docs / "Data" / "9" / "content.rtf");
  // content.rtf is a folder here, so no document is read.
  EXPECT_EQ(rtf_to_text(docs, "9"), std::nullopt);
}

TEST(ScrivenerDocuments, LinksOutOfTheProjectAreNotFollowed) {
  TempFolder temp;
  const fs::path project = temp.path() / "Book.scriv";
  write_file(temp.path() / "private.rtf", "{\\rtf1 private}");
  fs::create_directories(project / "Files" / "Docs");
  // This link leads to a file outside the project and is not followed.
  fs::create_symlink(temp.path() / "private.rtf", project / "Files" / "Docs" / "1.rtf");
  write_file(project / "Files" / "Docs" / "2.rtf", "{\\rtf1 own}");
  // This link stays inside the project, so its target's text is read.
  fs::create_symlink(project / "Files" / "Docs" / "2.rtf", project / "Files" / "Docs" / "3.rtf");
  EXPECT_EQ(rtf_to_text(project / "Files", "1"), std::nullopt);
  EXPECT_EQ(rtf_to_text(project / "Files", "3"), "own");
}

struct CharacterCase {
  const char* name;
  std::string text;
  // Expected age, or nullopt when the sheet gives none.
  std::optional<std::string> age;
  std::optional<std::string> location;
};

class CharacterSheet : public testing::TestWithParam<CharacterCase> {};

TEST_P(CharacterSheet, AgeAndLocation) {
  // The name is trimmed, and with no synopsis passed in none is kept.
  const auto c = parse_character_sheet(" Ann ", GetParam().text, std::nullopt);
  EXPECT_EQ(c.name, "Ann");
  EXPECT_EQ(c.age, GetParam().age);
  EXPECT_EQ(c.location, GetParam().location);
}

// Age and location come from the line after the name only when it has a bullet and a "Goal:" line
// follows; the template's own "Age • Location" gives neither, and an empty location stays nullopt
// while the age is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, CharacterSheet,
    testing::Values(CharacterCase{"TemplateLine", "Ann\nAge \u2022 Location\nGoal: win", std::nullopt, std::nullopt},
                    CharacterCase{"Filled", "Ann\n34 \u2022 Boston\nGoal: win", "34", "Boston"},
                    CharacterCase{"NoMarker", "Ann\n34 \u2022 Boston", std::nullopt, std::nullopt},
                    CharacterCase{"NoBullet", "Ann\n34, Boston\nGoal: win", std::nullopt, std::nullopt},
                    CharacterCase{"OnlyAge", "Ann\n51 \u2022 \nGoal: win", "51", std::nullopt}),
    [](const testing::TestParamInfo<CharacterCase>& info) { return info.param.name; });

TEST(CharacterSheet, HeadingTwiceStaysInTheEarlierSection) {
  // Headings are found mid-line: "Goal:" opens the goal section and the first "Notes:" the notes
  // section.
  const auto c = parse_character_sheet("Ann", "Goal: win Notes: one Goal: again\nNotes: two", "syn");
  EXPECT_EQ(c.goal, "win");
  // The second "Goal:" and "Notes:" stay inside notes as plain text.
  EXPECT_EQ(c.notes, "one Goal: again\nNotes: two");
  EXPECT_EQ(c.synopsis, "syn");
  // A heading that never appears leaves its field empty.
  EXPECT_EQ(c.role, std::nullopt);
}

TEST(CharacterSheet, EmptySectionIsNull) {
  const auto c = parse_character_sheet("Ann", "Goal:   \nNotes: n", std::nullopt);
  // A section of white space only is nullopt.
  EXPECT_EQ(c.goal, std::nullopt);
  EXPECT_EQ(c.notes, "n");
}

TEST(PlaceSheet, TemplateAndFilledLines) {
  // "Setting Name" and "Age • Location" are template lines, so neither fills a field.
  const auto blank = parse_place_sheet("Mill", "Setting Name\nAge \u2022 Location\nDescription: old");
  EXPECT_EQ(blank.full_name, std::nullopt);
  EXPECT_EQ(blank.location, std::nullopt);
  EXPECT_EQ(blank.description, "old");
  // A leading blank line is skipped; the next two lines give the full name and location because a
  // heading follows them.
  const auto filled = parse_place_sheet("Mill", "\nThe Old Mill\nNorth Bank\nSounds: water");
  EXPECT_EQ(filled.full_name, "The Old Mill");
  EXPECT_EQ(filled.location, "North Bank");
  EXPECT_EQ(filled.sounds, "water");
  // Without any heading after them, the two lines fill nothing.
  const auto none = parse_place_sheet("Mill", "The Old Mill\nNorth Bank");
  EXPECT_EQ(none.full_name, std::nullopt);
  EXPECT_EQ(none.location, std::nullopt);
}

}  // namespace
}  // namespace tallowind::transfer
