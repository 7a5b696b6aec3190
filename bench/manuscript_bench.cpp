// Speed of the manuscript commands on a large book, through the command table as the page calls
// them (arguments parsed, body run under the database lock, answer written as JSON), on one
// thread. The book: 2,000 binder nodes holding 300,000 words, one chapter of 10,000 words.
//
//   tallowind_bench                      runs every case
//   TALLOWIND_BENCH_DIR=/some/folder     puts the database there (default: the temporary folder)
//   TALLOWIND_BENCH_SYNCHRONOUS=NORMAL   measures with another synchronous setting than the
//                                        application's (FULL, NORMAL or OFF), to weigh the cost of
//                                        the disk flush at every commit

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/app_state.h"
#include "common/allocator.h"
#include "bridge/core.h"
#include "db/database.h"
#include "db/statement.h"
#include "models/chapter.h"

namespace tallowind {
namespace {

constexpr int kParts = 10;
constexpr int kChaptersPerPart = 19;  // 190 chapters
constexpr int kScenes = 1800;         // 10 + 190 + 1800 = 2,000 nodes
constexpr int kBookWords = 300'000;
constexpr int kChapterWords = 10'000;  // the chapter being written

// Runs the core's work on the calling thread, so a call is measured without thread hand-offs.
class InlineRuntime : public bridge::Runtime {
 public:
  void run_on_main(std::function<void()> work) override { work(); }
  void run_on_worker(std::function<void()> work) override { work(); }
};

class NullOutlet : public bridge::Outlet {
 public:
  void emit(std::string_view, const nlohmann::json&) override {}
  void send(std::string_view, const nlohmann::json&, std::uint64_t) override {}
};

// Prose of `words` words drawn from a small vocabulary, in paragraphs.
std::string prose(int words, std::mt19937& rng) {
  static const char* const kVocabulary[] = {
      "the",   "lantern", "river",   "quietly", "she",    "turned", "toward", "a",     "door",  "of",
      "salt",  "and",     "ash,",    "where",   "nobody", "had",    "walked", "since", "dawn.", "He",
      "said,", "\"Wait",  "here.\"", "morning", "bright", "over",   "hills",  "into",  "dark",  "water"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kVocabulary) - 1);
  std::string out;
  out.reserve(static_cast<std::size_t>(words) * 7);
  for (int i = 0; i < words; ++i) {
    if (i > 0) out += (i % 120 == 0) ? "\n\n" : " ";
    out += kVocabulary[pick(rng)];
  }
  return out;
}

// A migrated database holding the book, and a core to call.
class Book {
 public:
  Book() {
    const char* base = std::getenv("TALLOWIND_BENCH_DIR");
    std::string pattern = ((base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                           "tallowind-bench-XXXXXX")
                              .string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    state_ = std::make_unique<app::AppState>(app::app_config(), folder_);
    auto opened = db::open_database(state_->data_dir);
    if (!opened) throw std::runtime_error(opened.error());
    db_ = std::make_unique<db::DbState>(std::move(opened).value());
    state_->db = db_.get();
    if (const char* sync = std::getenv("TALLOWIND_BENCH_SYNCHRONOUS")) set_synchronous(sync);
    core_ = std::make_unique<bridge::Core>(*state_, runtime_, outlet_);
    fill();
  }
  ~Book() {
    core_.reset();
    db_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Calls a command by name and returns its answer; an error answer stops the benchmark.
  bridge::Reply call(const std::string& name, std::string body) {
    bridge::Reply reply;
    core_->call(name, std::move(body), false, [&](bridge::Reply r) { reply = std::move(r); });
    if (reply.kind == bridge::Reply::Kind::error) throw std::runtime_error(name + ": " + reply.body);
    return reply;
  }

  // Runs `work` with the connection under the database lock, as a command body would hold it.
  template <class Work>
  void raw(Work&& work) {
    auto held = db_->lock();
    if (!held) throw std::runtime_error(held.error());
    work(held.value().connection());
  }

  const std::string& chapter_id() const { return chapter_id_; }
  std::mt19937& rng() { return rng_; }

 private:
  void set_synchronous(std::string_view level) {
    const char* pragma = level == "FULL"     ? "PRAGMA synchronous=FULL"
                         : level == "NORMAL" ? "PRAGMA synchronous=NORMAL"
                         : level == "OFF"    ? "PRAGMA synchronous=OFF"
                                             : nullptr;
    if (pragma == nullptr) throw std::runtime_error("TALLOWIND_BENCH_SYNCHRONOUS is FULL, NORMAL or OFF");
    auto st = db_->with_connection([&](sqlite3* c) { return db::exec(c, pragma); });
    if (!st) throw std::runtime_error(st.error());
  }

  void fill() {
    auto held = db_->lock();
    if (!held) throw std::runtime_error(held.error());
    sqlite3* c = held.value().connection();
    auto must = [](auto result) {
      if (!result) throw std::runtime_error(result.error());
      return std::move(result).value();
    };
    if (auto st = db::exec(c, "INSERT INTO projects (id, title) VALUES ('book', 'Book')"); !st) {
      throw std::runtime_error(st.error());
    }
    auto tx = must(db::Transaction::begin(c));
    auto node = [&](const std::string& title, const char* type, const std::optional<std::string>& parent,
                    std::optional<std::string> content) {
      models::CreateChapter in;
      in.project_id = "book";
      in.title = title;
      in.node_type = type;
      in.parent_id = parent;
      in.content = std::move(content);
      return must(models::chapter_create(c, in)).id;
    };
    std::vector<std::string> chapters;
    for (int p = 0; p < kParts; ++p) {
      const std::string part = node("Part " + std::to_string(p + 1), "PART", std::nullopt, std::nullopt);
      for (int k = 0; k < kChaptersPerPart; ++k) {
        chapters.push_back(node("Chapter " + std::to_string(chapters.size() + 1), "CHAPTER", part, std::string()));
      }
    }
    chapter_id_ = chapters[chapters.size() / 2];
    // Every scene shares what is left of the book's words once the chapter being written has its own.
    const int scene_words = (kBookWords - kChapterWords) / kScenes;
    for (int s = 0; s < kScenes; ++s) {
      node("Scene " + std::to_string(s + 1), "SCENE", chapters[static_cast<std::size_t>(s) % chapters.size()],
           prose(scene_words, rng_));
    }
    models::UpdateChapter text;
    text.content = prose(kChapterWords, rng_);
    must(models::chapter_update(c, chapter_id_, text));
    if (auto st = tx.commit(); !st) throw std::runtime_error(st.error());
  }

  std::filesystem::path folder_;
  std::unique_ptr<app::AppState> state_;
  std::unique_ptr<db::DbState> db_;
  InlineRuntime runtime_;
  NullOutlet outlet_;
  std::unique_ptr<bridge::Core> core_;
  std::string chapter_id_;
  std::mt19937 rng_{20261213};
};

Book& book() {
  static Book shared;
  return shared;
}

// The Draft tab's autosave: update_chapter with only the content of the open 10,000-word chapter.
void BM_AutosaveUpdateChapter(benchmark::State& state) {
  Book& b = book();
  // Two versions of the text, so that every write stores a change.
  std::string bodies[2];
  for (std::string& body : bodies) {
    body = nlohmann::json{{"id", b.chapter_id()}, {"input", {{"content", prose(kChapterWords, b.rng())}}}}.dump();
  }
  std::size_t i = 0;
  for (auto _ : state) {
    bridge::Reply r = b.call("update_chapter", bodies[i++ % 2]);
    benchmark::DoNotOptimize(r.body.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bodies[0].size()));
}
BENCHMARK(BM_AutosaveUpdateChapter)->Unit(benchmark::kMillisecond);

// The Draft tab's load: every node of the book with its text, written as the JSON answer.
void BM_ListChapters(benchmark::State& state) {
  Book& b = book();
  std::size_t answer = 0;
  for (auto _ : state) {
    bridge::Reply r = b.call("list_chapters", R"({"projectId":"book"})");
    answer = r.body.size();
    benchmark::DoNotOptimize(r.body.data());
  }
  state.counters["answer_bytes"] = static_cast<double>(answer);
}
BENCHMARK(BM_ListChapters)->Unit(benchmark::kMillisecond);

// The floor under the autosave: the same change of the same row as a raw BEGIN / UPDATE / COMMIT
// on the same connection and synchronous setting, the statement prepared once.
void BM_RawUpdateChapter(benchmark::State& state) {
  Book& b = book();
  std::string texts[2] = {prose(kChapterWords, b.rng()), prose(kChapterWords, b.rng())};
  std::size_t i = 0;
  b.raw([&](sqlite3* c) {
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(c,
                       "UPDATE chapters SET content = ?1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
                       "WHERE id = ?2",
                       -1, &update, nullptr);
    for (auto _ : state) {
      const std::string& text = texts[i++ % 2];
      sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_bind_text(update, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      sqlite3_bind_text(update, 2, b.chapter_id().data(), static_cast<int>(b.chapter_id().size()), SQLITE_STATIC);
      if (sqlite3_step(update) != SQLITE_DONE) state.SkipWithError("raw UPDATE failed");
      sqlite3_reset(update);
      sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(update);
  });
}
BENCHMARK(BM_RawUpdateChapter)->Unit(benchmark::kMillisecond);

// The floor under the load: the same SELECT stepped raw, every column of every row read (texts as
// text, so SQLite hands out each value as the answer needs it), nothing copied.
void BM_RawSelectChapters(benchmark::State& state) {
  Book& b = book();
  b.raw([&](sqlite3* c) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(c,
                       "SELECT id, project_id, title, content, scene_ref, sort_order, node_type, parent_id, "
                       "collapsed, outline_act_id, outline_scene_id, created_at, updated_at FROM chapters "
                       "WHERE project_id = ?1 ORDER BY sort_order ASC, rowid ASC",
                       -1, &select, nullptr);
    std::size_t bytes = 0;
    for (auto _ : state) {
      bytes = 0;
      sqlite3_bind_text(select, 1, "book", -1, SQLITE_STATIC);
      while (sqlite3_step(select) == SQLITE_ROW) {
        for (int col = 0; col < 13; ++col) {
          if (col == 5 || col == 8) {
            bytes += static_cast<std::size_t>(sqlite3_column_int64(select, col) & 1);
          } else {
            benchmark::DoNotOptimize(sqlite3_column_text(select, col));
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(select, col));
          }
        }
      }
      sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    state.counters["text_bytes"] = static_cast<double>(bytes);
  });
}
BENCHMARK(BM_RawSelectChapters)->Unit(benchmark::kMillisecond);

// The same raw read, every text also copied once into one buffer: the least any answer that
// carries the book's text does (its bytes read and written once), without JSON around them.
void BM_RawSelectCopyChapters(benchmark::State& state) {
  Book& b = book();
  b.raw([&](sqlite3* c) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(c,
                       "SELECT id, project_id, title, content, scene_ref, sort_order, node_type, parent_id, "
                       "collapsed, outline_act_id, outline_scene_id, created_at, updated_at FROM chapters "
                       "WHERE project_id = ?1 ORDER BY sort_order ASC, rowid ASC",
                       -1, &select, nullptr);
    std::string buffer;
    for (auto _ : state) {
      buffer.clear();
      sqlite3_bind_text(select, 1, "book", -1, SQLITE_STATIC);
      while (sqlite3_step(select) == SQLITE_ROW) {
        for (int col = 0; col < 13; ++col) {
          if (col == 5 || col == 8) {
            buffer += static_cast<char>('0' + (sqlite3_column_int64(select, col) & 1));
          } else {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, col));
            if (text != nullptr) buffer.append(text, static_cast<std::size_t>(sqlite3_column_bytes(select, col)));
          }
        }
      }
      sqlite3_reset(select);
      benchmark::DoNotOptimize(buffer.data());
    }
    sqlite3_finalize(select);
    state.counters["copied_bytes"] = static_cast<double>(buffer.size());
  });
}
BENCHMARK(BM_RawSelectCopyChapters)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tallowind

// The allocator is tuned as the application's start tunes it; TALLOWIND_BENCH_DEFAULT_MALLOC=1
// measures glibc's defaults instead.
int main(int argc, char** argv) {
  if (std::getenv("TALLOWIND_BENCH_DEFAULT_MALLOC") == nullptr) tallowind::keep_freed_memory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
