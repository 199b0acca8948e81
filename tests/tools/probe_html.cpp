// tokens, attrs: the tokenizer and the tag attribute holders.
#include <cstdint>
#include <cstring>
#include <memory>

#include "holder_dump.h"
#include "html/entities.h"
#include "html/tokenizer.h"
#include "platform/text_codec.h"
#include "probe.h"

namespace probe {
namespace {

// Prints what the HTML reader makes of its input, either as tokens or as the fields of one tag.
// Tokens walks a file up to the end token and prints a line for each token, plus one for the body
// of a script. Attrs lets the holder of a tag parse attribute text and prints the fields it read.
// Both parse a heap copy of the bytes with explicit bounds, and that copy must outlive the
// tokenizer or the cursor reading it.
void PrintToken(const char* kind, std::int32_t id, std::int32_t category, const char* endFlag,
                const std::string& text) {
    std::printf("%s %d %d %s%s%s\n", kind, static_cast<int>(id), static_cast<int>(category), endFlag,
                text.empty() ? "" : " ", text.c_str());
}

int Tokens(const Args& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quillet-probe tokens FILE\n");
        return 2;
    }
    std::string bytes;
    if (!ReadWholeFile(args[0], &bytes)) {
        std::fprintf(stderr, "quillet-probe: cannot read %s\n", args[0].c_str());
        return 2;
    }
    // An exact-size copy: the tokenizer must not need a NUL after the text.
    std::unique_ptr<char[]> text(new char[bytes.size() ? bytes.size() : 1]);
    std::memcpy(text.get(), bytes.data(), bytes.size());
    // The entity table is loaded before the first token is read and freed only after the last.
    LoadEntityTable();
    cHtmlTokenizer t(text.get(), static_cast<std::int32_t>(bytes.size()));
    for (;;) {
        const std::int32_t r = t.NextToken();
        if (r == kTokenEnd) {
            PrintToken("end", r, t.Category(), "-", "");
            break;
        }
        if (r == kTokenChar) {
            // Escaped takes an address and a length, so the character needs a variable of its own.
            const char c = static_cast<char>(t.CurrentChar());
            PrintToken("char", r, t.Category(), "-", Escaped(&c, 1));
        } else if (r == kTokenSpace) {
            // Printed as a number, so that different sorts of white space can be told apart.
            PrintToken("space", r, t.Category(), "-", std::to_string(t.CurrentChar()));
        } else if (t.Category() == kCatComment) {
            PrintToken("comment", r, t.Category(), "-",
                       Escaped(t.CommentText(), static_cast<std::size_t>(t.CommentTextLength())));
            t.SkipTag();
        } else {
            // The raw tag text: from after "<" up to its ">".
            const char* start = t.TokenStart() + 1;
            // The end is looked up before SkipTag moves the position on. For <b class=x> the text
            // printed is b class=x.
            const char* end = t.FindTagEnd(t.Position());
            PrintToken("tag", r, t.Category(), t.IsEndTag() ? "end" : "start",
                       Escaped(start, static_cast<std::size_t>(end - start)));
            t.SkipTag();
            if (r == kTagSCRIPT && !t.IsEndTag()) {
                // The start of the body must be noted before FindScriptEnd runs. If that finds no
                // end, the body is taken to reach to the position the tokenizer has afterwards.
                const char* body = t.Position();
                const char* close = t.FindScriptEnd();
                const char* bodyEnd = close ? close : t.Position();
                PrintToken("script", r, t.Category(), "-",
                           Escaped(body, static_cast<std::size_t>(bodyEnd - body)));
            }
        }
    }
    FreeEntityTable();
    return 0;
}

int Attrs(const Args& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: quillet-probe attrs TAG 'ATTRIBUTE TEXT'\n");
        return 2;
    }
    // The argument arrives as UTF-8 and is parsed as code page 1252, so an accented letter such as
    // é is one byte in the copy, not two.
    const std::string bytes = platform::Cp1252FromUtf8(args[1]);
    std::unique_ptr<char[]> text(new char[bytes.size() ? bytes.size() : 1]);
    std::memcpy(text.get(), bytes.data(), bytes.size());
    // The cursor holds the first byte and the one past the last; for empty text the two are equal.
    cTagCursor cursor{text.get(), text.get() + bytes.size()};
    std::unique_ptr<cTagAttrs> holder = MakeHolderForTag(args[0], &cursor);
    if (!holder) {
        std::fprintf(stderr, "quillet-probe: no attribute holder for %s\n", args[0].c_str());
        return 2;
    }
    // The result is dropped, so the fields are printed whatever Parse returns.
    static_cast<void>(holder->Parse());
    for (const std::string& line : DescribeHolder(*holder)) PrintCp1252Line(line);
    // Comes after the dump, which still needs what the holder's fields refer to.
    ReleaseHolderLeftovers(*holder);
    return 0;
}

const Registrar registrar({
    {"tokens", "tokens FILE", "the HTML tokens of FILE, one a line", Tokens, true},
    {"attrs", "attrs TAG 'TEXT'", "the fields the holder of TAG reads from TEXT", Attrs, true},
});

}  // namespace
}  // namespace probe
