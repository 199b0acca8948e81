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
#include "toolbox/anchor_names.h"
#include "toolbox/error_report.h"
#include "toolbox/file_types.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "toolbox/url.h"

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

// Arguments arrive as UTF-8; the program works on Windows-1252.
std::string Arg(const std::string& utf8) { return platform::Cp1252FromUtf8(utf8); }

int PrintError(ResultCode code) {
    std::printf("error %d\n", static_cast<int>(code));
    return 0;
}

int UsageError(const char* usage) {
    std::fprintf(stderr, "usage: quillet-probe %s\n", usage);
    return 2;
}

bool ToPString(const std::string& text, unsigned char* out) {
    if (text.size() > 255) return false;
    PStringAssignBytes(out, text.data(), static_cast<std::int32_t>(text.size()));
    return true;
}

void SetLinkURL(cLinkRef& link, const std::string& url) {
    link.SetURL(url.data(), static_cast<std::int32_t>(url.size()));
}

int PrintBlock(ResultCode r, char* block) {
    if (r != kNoErr) return PrintError(r);
    PrintCp1252Line(block);
    FreeSizedBlock(block);
    return 0;
}

int Url(const std::vector<std::string>& args) {
    const char* usage =
        "url from-path PATH | to-path URL | relative BASEPATH URL | absolute BASEURL URL | "
        "split URL | last-component URL | scheme URL";
    if (args.empty()) return UsageError(usage);
    const std::string& op = args[0];
    const std::size_t want = op == "relative" || op == "absolute" ? 3 : 2;
    if (args.size() != want) return UsageError(usage);
    const std::string a = Arg(args[1]);
    if (op == "from-path") {
        char* url = nullptr;
        const ResultCode r = PathToFileURL(a.c_str(), nullptr, 0, &url);
        return PrintBlock(r, url);
    }
    if (op == "to-path") {
        std::string copy = a;
        cUrlParts parts;
        SplitURLParts(copy.data(), &parts);
        const char* text = parts.rootedPath.Present() ? parts.rootedPath.text : a.c_str();
        char* path = nullptr;
        const ResultCode r = FileURLToPath(text, &path, true);
        return PrintBlock(r, path);
    }
    if (op == "relative") {
        Str255 base;
        if (!ToPString(a, base)) return PrintError(kParamErr);
        cLinkRef source, link;
        SetLinkURL(source, Arg(args[2]));
        const ResultCode r = link.MakeRelative(source, base, false);
        if (r != kNoErr) return PrintError(r);
        PrintCp1252Line(link.URL() ? link.URL() : "");
        return 0;
    }
    if (op == "absolute") {
        cLinkRef base, link;
        SetLinkURL(base, a);
        SetLinkURL(link, Arg(args[2]));
        const ResultCode r = link.MakeAbsolute(base);
        if (r != kNoErr) return PrintError(r);
        PrintCp1252Line(link.URL() ? link.URL() : "");
        return 0;
    }
    if (op == "split") {
        cLinkRef link;
        SetLinkURL(link, a);
        Str255 host, path, fragment;
        std::int32_t code = 0;
        const ResultCode r = link.SplitURL(host, path, fragment, &code);
        if (r != kNoErr) return PrintError(r);
        PrintCp1252Line("code=" + std::to_string(code) + " host=" + PStringText(host) +
                        " path=" + PStringText(path) + " fragment=" + PStringText(fragment));
        return 0;
    }
    if (op == "last-component") {
        cLinkRef link;
        SetLinkURL(link, a);
        Str255 last;
        link.GetLastComponent(last);
        PrintCp1252Line(PStringText(last));
        return 0;
    }
    if (op == "scheme") {
        std::printf("%d\n", static_cast<int>(GetSchemeCode(a.c_str())));
        return 0;
    }
    return UsageError(usage);
}

int Path(const std::vector<std::string>& args) {
    const char* usage = "path normalize PATH | equal A B";
    if (args.size() == 2 && args[0] == "normalize") {
        std::string path = Arg(args[1]);
        RemoveDotDotSegments(path.data());
        PrintCp1252Line(path.c_str());
        return 0;
    }
    if (args.size() == 3 && args[0] == "equal") {
        Str255 a, b;
        if (!ToPString(Arg(args[1]), a) || !ToPString(Arg(args[2]), b)) return PrintError(kParamErr);
        std::printf("%s\n", PathsEqual(a, b) ? "true" : "false");
        return 0;
    }
    return UsageError(usage);
}

int FileType(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("filetype NAME");
    Str255 name;
    if (!ToPString(Arg(args[0]), name)) return PrintError(kParamErr);
    std::int32_t index = -1;
    const FourCC type = FileTypeFromName(kUnknownFileType, name, &index);
    PrintCp1252Line(std::to_string(index) + " " + FourCCText(type));
    return 0;
}

int Anchors(const std::vector<std::string>& args) {
    if (args.size() != 1) return UsageError("anchors FILE");
    Str255 path;
    if (!ToPString(Arg(args[0]), path)) return PrintError(kParamErr);
    char* names = nullptr;
    std::int32_t count = 0;
    const ResultCode r = ReadAnchorNames(path, &names, &count);
    if (r != kNoErr) return PrintError(r);
    const char* p = names;
    for (std::int32_t i = 0; i < count; ++i, p += std::strlen(p) + 1) PrintCp1252Line(p);
    FreeSizedBlock(names);
    return 0;
}

const std::vector<Subcommand>& Subcommands() {
    static const std::vector<Subcommand> all = {
        {"report", "report CODE", "the message ReportError shows for CODE (decimal or 0x hex)", Report},
        {"string", "string ID", "the string-table text of ID", String},
        {"url", "url OP ARGS", "URL rules (see README)", Url},
        {"path", "path OP ARGS", "path rules: normalize PATH, equal A B", Path},
        {"filetype", "filetype NAME", "the file-type index and type of a name", FileType},
        {"anchors", "anchors FILE", "the anchor names of a page, one a line", Anchors},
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
