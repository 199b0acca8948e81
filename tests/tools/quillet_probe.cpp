// quillet-probe: test equipment. Each subcommand answers one question about
// the program's behaviour on standard output, in a fixed form documented in
// tests/tools/README.md, so that behaviour can be checked from a shell.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "holder_dump.h"
#include "html/entities.h"
#include "html/tokenizer.h"
#include "platform/text_codec.h"
#include "platform/user_notice.h"
#include "toolbox/error_report.h"
#include "toolbox/pstring.h"

namespace {

struct Subcommand {
    const char* name;
    const char* usage;
    const char* summary;
    std::function<int(const std::vector<std::string>&)> run;
};

// Decimal (with an optional sign) or 0x hexadecimal.
bool ParseInt(const std::string& text, long long* value) {
    std::string_view s(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    unsigned long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size() || v > 0xFFFFFFFFull) return false;
    *value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

void PrintCp1252Line(const std::string& text) {
    const std::string utf8 = platform::Utf8FromCp1252(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
}

int Report(const std::vector<std::string>& args) {
    long long code = 0;
    if (args.size() != 1 || !ParseInt(args[0], &code)) {
        std::fprintf(stderr, "usage: quillet-probe report CODE\n");
        return 2;
    }
    platform::ScopedNoticeRecorder recorder;
    ReportError(static_cast<ResultCode>(static_cast<std::uint32_t>(code)));
    for (const auto& notice : recorder.notices) PrintCp1252Line(notice.text);
    return 0;
}

int String(const std::vector<std::string>& args) {
    long long id = 0;
    if (args.size() != 1 || !ParseInt(args[0], &id)) {
        std::fprintf(stderr, "usage: quillet-probe string ID\n");
        return 2;
    }
    Str255 text;
    LoadStringP(text, 0, static_cast<int>(id));
    PrintCp1252Line(PStringText(text));
    return 0;
}

// Program text made printable on one line: backslash and control bytes
// escaped, then Windows-1252 shown as UTF-8.
std::string Escaped(const char* bytes, std::size_t count) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 32 || c == 127) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return platform::Utf8FromCp1252(out);
}

void PrintToken(const char* kind, std::int32_t id, std::int32_t category, const char* endFlag,
                const std::string& text) {
    std::printf("%s %d %d %s%s%s\n", kind, static_cast<int>(id), static_cast<int>(category), endFlag,
                text.empty() ? "" : " ", text.c_str());
}

int Tokens(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quillet-probe tokens FILE\n");
        return 2;
    }
    std::ifstream file(args[0], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "quillet-probe: cannot read %s\n", args[0].c_str());
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An exact-size copy: the tokenizer must not need a NUL after the text.
    std::unique_ptr<char[]> text(new char[bytes.size() ? bytes.size() : 1]);
    std::memcpy(text.get(), bytes.data(), bytes.size());
    LoadEntityTable();
    cHtmlTokenizer t(text.get(), static_cast<std::int32_t>(bytes.size()));
    for (;;) {
        const std::int32_t r = t.NextToken();
        if (r == kTokenEnd) {
            PrintToken("end", r, t.Category(), "-", "");
            break;
        }
        if (r == kTokenChar) {
            const char c = static_cast<char>(t.CurrentChar());
            PrintToken("char", r, t.Category(), "-", Escaped(&c, 1));
        } else if (r == kTokenSpace) {
            PrintToken("space", r, t.Category(), "-", std::to_string(t.CurrentChar()));
        } else if (t.Category() == kCatComment) {
            PrintToken("comment", r, t.Category(), "-",
                       Escaped(t.CommentText(), static_cast<std::size_t>(t.CommentTextLength())));
            t.SkipTag();
        } else {
            // The raw tag text: from after "<" up to its ">".
            const char* start = t.TokenStart() + 1;
            const char* end = t.FindTagEnd(t.Position());
            PrintToken("tag", r, t.Category(), t.IsEndTag() ? "end" : "start",
                       Escaped(start, static_cast<std::size_t>(end - start)));
            t.SkipTag();
            if (r == kTagSCRIPT && !t.IsEndTag()) {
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

int Attrs(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: quillet-probe attrs TAG 'ATTRIBUTE TEXT'\n");
        return 2;
    }
    const std::string bytes = platform::Cp1252FromUtf8(args[1]);
    std::unique_ptr<char[]> text(new char[bytes.size() ? bytes.size() : 1]);
    std::memcpy(text.get(), bytes.data(), bytes.size());
    cTagCursor cursor{text.get(), text.get() + bytes.size()};
    std::unique_ptr<cTagAttrs> holder = MakeHolderForTag(args[0], &cursor);
    if (!holder) {
        std::fprintf(stderr, "quillet-probe: no attribute holder for %s\n", args[0].c_str());
        return 2;
    }
    holder->Parse();
    for (const std::string& line : DescribeHolder(*holder)) PrintCp1252Line(line);
    ReleaseHolderLeftovers(*holder);
    return 0;
}

const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> all = {
        {"report", "report CODE", "the message ReportError shows for CODE (decimal or 0x hex)", Report},
        {"string", "string ID", "the string-table text of ID", String},
        {"tokens", "tokens FILE", "the HTML tokens of FILE, one a line", Tokens},
        {"attrs", "attrs TAG 'TEXT'", "the fields the holder of TAG reads from TEXT", Attrs},
    };
    return all;
}

int Help(FILE* out) {
    std::fprintf(out, "usage: quillet-probe SUBCOMMAND [ARGS]\n\nsubcommands:\n");
    for (const auto& sub : Subcommands()) std::fprintf(out, "  %-24s %s\n", sub.usage, sub.summary);
    return out == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Help(stderr);
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") return Help(stdout);
    for (const auto& sub : Subcommands()) {
        if (name == sub.name) return sub.run(std::vector<std::string>(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "quillet-probe: unknown subcommand '%s'\n", name.c_str());
    return Help(stderr);
}
