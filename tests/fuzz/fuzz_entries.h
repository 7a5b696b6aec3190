#pragma once
// The entry functions of the fuzz targets. Each takes one input as bytes and must neither crash nor
// break the invariant it checks (a broken invariant aborts). The fuzz targets (fuzz_main.cpp) call
// them from libFuzzer; the core tests feed them every file of the checked-in corpus.

#include <string_view>

namespace tallowind::fuzz {

// A call of the core: the first byte picks a command of the table (the AI proxy commands aside:
// they would reach servers on this computer), the rest is the call's body. Runs against one
// migrated database in a temporary folder, made on first use. Every answer must be given exactly
// once, and an error text must be valid UTF-8 and short.
void call_body(std::string_view data);

// The URL guard: parse_web_url and ensure_localhost_url. An accepted address must re-parse from
// its request address to the same loopback host.
void url_guard(std::string_view data);

// The UTF-8 and text helpers: every helper that promises valid UTF-8 gives it, for any bytes and
// any split of them into pieces.
void utf8_text(std::string_view data);

// The RTF-to-text converter: any bytes give valid UTF-8 without runs of blank lines or white space
// at either end.
void rtf_text(std::string_view data);

// The project-file reader of the Scrivener import, over the bytes as the text of a .scrivx file
// (documents answer a fixed text): it answers a project or an error text, both valid UTF-8.
void scrivx_reader(std::string_view data);

}  // namespace tallowind::fuzz
