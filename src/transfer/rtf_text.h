#pragma once
// Plain text from the bytes of an RTF document, and the decoding of the text files of an imported
// project (UTF-8, else Windows-1252 byte by byte).

#include <string>
#include <string_view>

namespace tallowind::transfer {

// The bytes as text: a leading UTF-8 byte-order mark removed; valid UTF-8 as it stands, anything
// else decoded byte by byte as Windows-1252 (the five unassigned bytes stand for the control
// characters of the same value).
std::string decode_text_bytes(std::string_view bytes);

// Windows-1252, byte by byte.
std::string decode_windows_1252(std::string_view bytes);

// The body text of an RTF document: paragraphs as line breaks, typographic control words as their
// characters, \u and \'hh escapes decoded; each table row one line with its cells separated by a
// tab; each footnote's text a paragraph of its own after the paragraph (or table row) citing it,
// without its mark; tables of fonts, colours and styles, document information, pictures, objects,
// page headers and footers and every other ignorable destination dropped. One forward scan that
// never fails: any bytes give some text (possibly empty). Runs of blank lines shrink to one and
// the result is trimmed.
std::string rtf_bytes_to_text(std::string_view rtf);

}  // namespace tallowind::transfer
