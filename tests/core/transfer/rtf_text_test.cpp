// The RTF-to-text conversion of imported documents and the decoding of their text files.
#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"
#include "transfer/rtf_text.h"

namespace tallowind::transfer {
namespace {

// One conversion case; gtest uses name as the test's name, so it must be unique and made of
// letters, digits and underscores.
struct RtfCase {
  const char* name;
  std::string rtf;
  // The whole UTF-8 text expected back.
  std::string text;
};

// Parameterized over RtfCase so each case is reported under its own name.
class RtfToText : public testing::TestWithParam<RtfCase> {};

// The output is compared whole, so every stray newline or space counts.
TEST_P(RtfToText, GivesTheBodyText) { EXPECT_EQ(rtf_bytes_to_text(GetParam().rtf), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfToText,
    testing::Values(
        RtfCase{"FontTableDropped", R"({\rtf1{\fonttbl{\f0 Times;}}\f0 Hello\par World})", "Hello\nWorld"},
        RtfCase{"HexEscapeWindows1252", R"({\rtf1 caf\'e9})", "caf\xC3\xA9"},
        RtfCase{"HexEscapeQuotes", R"({\rtf1 \'93quoted\'94})", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        RtfCase{"UnicodeFallbackDiscarded", R"({\rtf1\uc1 \u8212?x})", "\xE2\x80\x94x"},
        RtfCase{"NoFallbackAfterUc0", R"({\rtf1\uc0 \u8212?x})", "\xE2\x80\x94?x"},
        RtfCase{"FallbackAsHexEscape", R"({\rtf1\uc1 \u233\'e9!})", "\xC3\xA9!"},
        RtfCase{"UcScopedToGroup", R"({\rtf1{\uc2 \u233??}\u233?a})", "\xC3\xA9\xC3\xA9" "a"},
        RtfCase{"NegativeUnicode", R"({\rtf1 \u-3913?})", "\xEF\x82\xB7"},
        RtfCase{"SurrogatePair", R"({\rtf1 \u55357?\u56832?})", "\xF0\x9F\x98\x80"},
        RtfCase{"LoneLowSurrogate", R"({\rtf1 \u56832?})", ""},
        RtfCase{"LoneHighSurrogateThenText", R"({\rtf1 \u55357?ok})", "ok"},
        RtfCase{"IgnorableDestination", R"({\rtf1 A{\*\bkmkstart x}B})", "AB"},
        RtfCase{"PictureWithEscapedBrace", R"({\rtf1 {\pict\pngblip 89\}50\{4e}C})", "C"},
        RtfCase{"BinaryDataInPictureHoldsBraces", R"({\rtf1 {\pict\bin4 }}{{}D})", "D"},
        RtfCase{"BinaryDataInText", R"({\rtf1 A\bin3 x}yB})", "AB"},
        RtfCase{"BinaryCountPastTheEnd", R"({\rtf1 A\bin999999 xyz)", "A"},
        RtfCase{"ScrivenerTags", R"({\rtf1 before <$Scr_Ps::0>middle <!$Scr_Ps::0>after})", "before middle after"},
        RtfCase{"UnclosedScrivenerTag", R"({\rtf1 kept <$Scr_Ps::0 lost})", "kept"},
        RtfCase{"BlankLinesShrink", R"({\rtf1 a\par\par\par\par b})", "a\n\nb"},
        RtfCase{"RawUtf8Bytes", "{\\rtf1 caf\xC3\xA9}", "caf\xC3\xA9"},
        RtfCase{"RawWindows1252Byte", "{\\rtf1 caf\xE9}", "caf\xC3\xA9"},
        RtfCase{"EmptyDocument", R"({\rtf1 })", ""},
        RtfCase{"HexEscapeCutShort", "{\\rtf1 x\\'4", "x4"},
        RtfCase{"HexEscapeNotHex", R"({\rtf1 \'zzq})", "zzq"},
        RtfCase{"EscapedSymbols", R"({\rtf1 a\\b\{c\}})", "a\\b{c}"},
        RtfCase{"NonBreakingForms", R"({\rtf1 a\_b\~c})", "a\xE2\x80\x91" "b\xC2\xA0" "c"},
        RtfCase{"TypographicWords", R"({\rtf1 \bullet\endash\emdash\lquote\rquote\ldblquote\rdblquote})",
                "\xE2\x80\xA2\xE2\x80\x93\xE2\x80\x94\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D"},
        RtfCase{"TabAndSpaces", R"({\rtf1 a\tab b\emspace c})", "a\tb c"},
        RtfCase{"BackslashNewlineIsParagraph", "{\\rtf1 one\\\ntwo}", "one\ntwo"},
        RtfCase{"RawNewlinesIgnored", "{\\rtf1 one\r\ntwo}", "onetwo"},
        RtfCase{"TextOutsideGroups", R"(outside{\rtf1 inside}after)", "inside"},
        RtfCase{"TableCellsKeepText", R"({\rtf1 \trowd\cellx1000\cellx2000 \intbl A\cell B\cell\row after})",
                "A\tB\nafter"},
        RtfCase{"TableRowsAreLines",
                R"({\rtf1 Before\par\trowd\cellx1\cellx2\cellx3\pard\intbl A\cell\cell C\cell\row)"
                R"(\trowd\cellx1\cellx2\cellx3\pard\intbl D\cell E\cell\cell\row\pard After\par})",
                "Before\nA\t\tC\nD\tE\nAfter"},
        RtfCase{"NestedTableRowsAreLines",
                R"({\rtf1 \trowd\cellx2\cellx4\pard\intbl Left\cell\pard\intbl\itap2 a\nestcell b\nestcell)"
                R"({\*\nesttableprops\trowd\cellx1\cellx2\nestrow}{\nonesttables\par})"
                R"(\pard\intbl\itap2 c\nestcell d\nestcell{\*\nesttableprops\trowd\cellx1\cellx2\nestrow})"
                R"({\nonesttables\par}\pard\intbl\cell\row\pard After})",
                "Left\ta\tb\nc\td\nAfter"},
        RtfCase{"UnbalancedOpenGroups", R"({\rtf1 {{{ deep text)", "deep text"},
        RtfCase{"UnbalancedCloseGroups", R"(}}}{\rtf1 ok}}}more)", "ok"},
        RtfCase{"ParameterOutOfRange", R"({\rtf1 \u99999999999999999999?z})", "?z"},
        RtfCase{"HugeUnicodeDropped", R"({\rtf1 \u1114112?z})", "z"},
        RtfCase{"TrailingBackslash", "{\\rtf1 end\\", "end"},
        RtfCase{"PageNumberFooter", R"({\rtf1{\footer\pard\plain {\field{\*\fldinst PAGE}{\fldrslt 1}}\par}Body})",
                "Body"},
        RtfCase{"EveryHeaderAndFooterKind",
                R"({\rtf1{\header H}{\headerl L}{\headerr R}{\headerf F}{\footerl l}{\footerr r}{\footerf f}A})", "A"},
        RtfCase{"FootnoteKeepsTheSentence", R"({\rtf1 Before{\super\chftn}{\footnote\pard {\super\chftn} Note.} after.})",
                "Before after.\nNote."},
        RtfCase{"FootnotesFollowTheirParagraph",
                R"({\rtf1 One{\*\footnote\chftn\tab First.} and{\footnote\chftn Second.}.\par Two.\par})",
                "One and.\nFirst.\nSecond.\nTwo."},
        RtfCase{"FootnoteInTableRow",
                R"({\rtf1 \trowd\cellx1\cellx2\pard\intbl A{\footnote\chftn Note.}\cell B\cell\row\pard After})",
                "A\tB\nNote.\nAfter"},
        RtfCase{"MarginWordsAreNotHeaders", R"({\rtf1 {\headery720 kept}{\footery720 too}})", "kepttoo"}),
    [](const testing::TestParamInfo<RtfCase>& info) { return info.param.name; });

// Whatever bytes come in, the result must be well-formed UTF-8, which utf8_error reports by
// answering an empty optional.
TEST(RtfToText, AnyBytesGiveValidUtf8) {
  // A Windows-1252 byte beside a split UTF-8 sequence and a stray continuation byte.
  const std::string rtf = "{\\rtf1 \xE2\x80 x \x80 \\u55357? \xF0}";
  EXPECT_FALSE(utf8_error(rtf_bytes_to_text(rtf)).has_value());
}

// One decoding case, named for gtest like RtfCase.
struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
};

// Parameterized over DecodeCase so each case is reported under its own name.
class DecodeTextBytes : public testing::TestWithParam<DecodeCase> {};

// decode_text_bytes reads the bytes as UTF-8 once a leading byte order mark is dropped.
TEST_P(DecodeTextBytes, Decodes) { EXPECT_EQ(decode_text_bytes(GetParam().bytes), GetParam().text); }

// Input that is not well-formed UTF-8, overlong forms and encoded surrogates included, is read
// whole as Windows-1252; its five unassigned bytes become the C1 control characters of the same
// value.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTextBytes,
    testing::Values(DecodeCase{"Utf8", "caf\xC3\xA9", "caf\xC3\xA9"},
                    DecodeCase{"ByteOrderMarkRemoved", "\xEF\xBB\xBFtext", "text"},
                    DecodeCase{"Windows1252Quote", "\x93hi\x94", "\xE2\x80\x9Chi\xE2\x80\x9D"},
                    DecodeCase{"UnassignedBytesAreControls", "\x81\x8D\x8F\x90\x9D",
                               "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
                    DecodeCase{"OverlongIsNotUtf8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
                    DecodeCase{"EncodedSurrogateIsNotUtf8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tallowind::transfer
