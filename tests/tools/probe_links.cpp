// url, path, filetype, anchors: paths, links, URLs and file types.
#include <cstdio>
#include <cstring>

#include "platform/text_codec.h"
#include "probe.h"
#include "toolbox/anchor_names.h"
#include "toolbox/error_report.h"
#include "toolbox/file_types.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "toolbox/url.h"

namespace probe {
namespace {

// Runs the toolbox's path, link, URL and file-type routines on command-line text and prints what
// they give back. Each command checks its argument count, converts its operands from UTF-8 to code
// page 1252 with Arg, and uses ToPString where a routine takes a Pascal string. A routine's
// failure counts as output: it is printed as "error" and a number with exit status 0, while wrong
// usage goes to standard error with status 2. Blocks that the routines allocate are freed here
// once printed.
std::string Arg(const std::string& utf8) { return platform::Cp1252FromUtf8(utf8); }

int PrintError(ResultCode code) {
    std::printf("error %d\n", static_cast<int>(code));
    return 0;
}

int UsageError(const char* usage) {
    std::fprintf(stderr, "usage: quillet-probe %s\n", usage);
    return 2;
}

// A Pascal string keeps its length in one byte, so text over 255 bytes is refused rather than cut.
// On false, out is left untouched; callers report kParamErr.
bool ToPString(const std::string& text, unsigned char* out) {
    if (text.size() > 255) return false;
    PStringAssignBytes(out, text.data(), static_cast<std::int32_t>(text.size()));
    return true;
}

void SetLinkURL(cLinkRef& link, const std::string& url) {
    static_cast<void>(link.SetURL(url.data(), static_cast<std::int32_t>(url.size())));
}

// Takes over the block on success and frees it after printing. On an error the block is neither
// read nor freed, so callers can pass the pointer they initialised to null.
int PrintBlock(ResultCode r, char* block) {
    if (r != kNoErr) return PrintError(r);
    PrintCp1252Line(block);
    FreeSizedBlock(block);
    return 0;
}

int Url(const Args& args) {
    const char* usage =
        "url from-path PATH | to-path URL | relative BASEPATH URL | absolute BASEURL URL | "
        "split URL | last-component URL | scheme URL";
    if (args.empty()) return UsageError(usage);
    const std::string& op = args[0];
    // The count includes the operation itself: "relative" and "absolute" take two operands, so 3,
    // and the rest take one, so 2. An unknown operation given one operand passes this test and
    // reaches the usage error at the end.
    const std::size_t want = op == "relative" || op == "absolute" ? 3 : 2;
    if (args.size() != want) return UsageError(usage);
    const std::string a = Arg(args[1]);
    if (op == "from-path") {
        char* url = nullptr;
        const ResultCode r = PathToFileURL(a.c_str(), nullptr, 0, &url);
        return PrintBlock(r, url);
    }
    if (op == "to-path") {
        // SplitURLParts takes a writable buffer, so it gets a copy and the argument stays whole
        // for the fallback. When the URL has no rooted path, the full argument goes to
        // FileURLToPath instead.
        std::string copy = a;
        cUrlParts parts;
        SplitURLParts(copy.data(), &parts);
        const char* text = parts.rootedPath.Present() ? parts.rootedPath.text : a.c_str();
        char* path = nullptr;
        const ResultCode r = FileURLToPath(text, &path, true);
        return PrintBlock(r, path);
    }
    if (op == "relative") {
        // Only the base path has to fit a Pascal string; the URL goes into a cLinkRef with its own
        // length.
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
        // The link is resolved in place against the base, so the answer is read back from link. A
        // null URL prints as an empty line.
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

int Path(const Args& args) {
    const char* usage = "path normalize PATH | equal A B";
    if (args.size() == 2 && args[0] == "normalize") {
        std::string path = Arg(args[1]);
        RemoveDotDotSegments(path.data());
        // The segments are removed inside the string's own buffer, which does not change its
        // size(). Printing from c_str() stops at the terminator the edit leaves, not at the old
        // length.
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

int FileType(const Args& args) {
    if (args.size() != 1) return UsageError("filetype NAME");
    Str255 name;
    if (!ToPString(Arg(args[0]), name)) return PrintError(kParamErr);
    // The index starts at -1, so that is what prints if FileTypeFromName does not set it.
    std::int32_t index = -1;
    const FourCC type = FileTypeFromName(kUnknownFileType, name, &index);
    PrintCp1252Line(std::to_string(index) + " " + FourCCText(type));
    return 0;
}

int Anchors(const Args& args) {
    if (args.size() != 1) return UsageError("anchors FILE");
    Str255 path;
    if (!ToPString(Arg(args[0]), path)) return PrintError(kParamErr);
    char* names = nullptr;
    std::int32_t count = 0;
    const ResultCode r = ReadAnchorNames(path, &names, &count);
    if (r != kNoErr) return PrintError(r);
    const char* p = names;
    // The names lie end to end, each with its terminator, and count says how many there are. After
    // "top" the pointer moves 3 + 1 = 4 bytes to the next name. It is a second pointer because
    // names must still hold the start of the block for the free below.
    for (std::int32_t i = 0; i < count; ++i, p += std::strlen(p) + 1) PrintCp1252Line(p);
    FreeSizedBlock(names);
    return 0;
}

const Registrar registrar({
    {"url", "url OP ARGS", "URL rules (see README)", Url},
    {"path", "path OP ARGS", "path rules: normalize PATH, equal A B", Path},
    {"filetype", "filetype NAME", "the file-type index and type of a name", FileType},
    {"anchors", "anchors FILE", "the anchor names of a page, one a line", Anchors},
});

}  // namespace
}  // namespace probe
