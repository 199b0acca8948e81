// quillet-probe: test equipment. Each subcommand answers one question about
// the program's behaviour on standard output, in a fixed form documented in
// tests/tools/README.md, so that behaviour can be checked from a shell.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> all = {
        {"report", "report CODE", "the message ReportError shows for CODE (decimal or 0x hex)", Report},
        {"string", "string ID", "the string-table text of ID", String},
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
