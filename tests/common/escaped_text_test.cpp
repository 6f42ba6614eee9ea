#include <gtest/gtest.h>

#include <string>

#include "common/escaped_text.h"

namespace froze {
namespace {

TEST(EscapedText, EachKindOfTextKeepsWhatItMayAndEscapesTheRest) {
    const struct {
        std::string bytes;
        Escaping how;
        std::string shown;
    } cases[] = {
        // Control bytes always go escaped, in lower case.
        {"a\x1b[2J\x07\x7f\n", quotedBytes, "a\\x1b[2J\\x07\\x7f\\x0a"},
        {"a\x1b[2J\x07\x7f\n", quotedTyping, "a\\x1b[2J\\x07\\x7f\\x0a"},
        {"a\x1b[2J\x07\x7f\n", quotedPath, "a\\x1b[2J\\x07\\x7f\\x0a"},
        // A path keeps its backslashes (Windows' separators); other text escapes them.
        {"C:\\tmp\\a.rec", quotedPath, "C:\\tmp\\a.rec"},
        {"C:\\tmp", quotedBytes, "C:\\x5ctmp"},
        {"C:\\tmp", quotedTyping, "C:\\x5ctmp"},
        // Printable UTF-8 stays where the text may hold it; broken or control characters do not.
        {"spur \xe2\x9d\x84.txt", quotedPath, "spur \xe2\x9d\x84.txt"},
        {"\xc3\xa9", quotedTyping, "\xc3\xa9"},
        {"\xc3\xa9", quotedBytes, "\\xc3\\xa9"},
        {"\xc3", quotedPath, "\\xc3"},                    // cut short
        {"\xc0\xaf", quotedPath, "\\xc0\\xaf"},           // overlong '/'
        {"\xed\xa0\x80", quotedPath, "\\xed\\xa0\\x80"},  // a surrogate
        {"\xc2\x9b"
         "2J",
         quotedPath, "\\xc2\\x9b2J"},                              // C1 control: a terminal's CSI
        {"\xf4\x90\x80\x80", quotedPath, "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
        {"\xf0\x9f\x98\x80", quotedPath, "\xf0\x9f\x98\x80"},
        // The record format's own names keep every byte past 0x7F.
        {"a\\b\x80\n", {Escaping::NonAscii::Kept, false, std::string::npos}, "a\\x5cb\x80\\x0a"},
        // Cut after the maximum, which counts the bytes of the text and not of what shows them.
        {std::string(41, 'x'), quotedBytes, std::string(40, 'x') + "..."},
        {std::string(40, 'x'), quotedBytes, std::string(40, 'x')},
        {std::string(39, 'x') + "\x1b[", quotedBytes, std::string(39, 'x') + "\\x1b..."},
    };
    for (const auto& c : cases) EXPECT_EQ(escaped(c.bytes, c.how), c.shown) << c.bytes;
    EXPECT_EQ(quote("a\x1b"), "'a\\x1b'");
}

}  // namespace
}  // namespace froze
