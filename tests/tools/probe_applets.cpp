// applet-page, pxap and preview: the one-applet page an applet run writes,
// applets read from "pxap" blocks, and preview mode over a page's
// elements with the absent or the scripted movie player and applet runtime.
#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "elements/applet_element.h"
#include "tests/support/recording_app_shell.h"
#include "elements/frame_set.h"
#include "elements/icon_element.h"
#include "elements/movie_element.h"
#include "engine/engine_globals.h"
#include "engine/timed_object_list.h"
#include "html/applet_page.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "probe.h"
#include "probe_page.h"
#include "tests/support/media_standins.h"
#include "toolbox/app_services.h"
#include "toolbox/file_io.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"
#include "toolbox/stream.h"
#include "toolbox/url.h"

namespace probe {
// Three subcommands load applet data or whole pages, drive the element classes and print the
// outcome as plain text lines that can be compared between runs. AppletPage and Pxap describe an
// applet through EmbedElementText, while Preview prints one line for each plug-in through
// PrintElements. AppletPage parses its input with ReadPage, and uses it again on the page the
// applet wrote. Wrong arguments end in Usage and an unreadable file gives status 1, but a toolbox
// error in AppletPage or Pxap is printed as an "error" line with status 0, since it is a result to
// compare.
std::string EmbedElementText(const cRunObject* object);
namespace {

// Takes the four bytes from the highest down, so 0x41424344 gives "ABCD".
std::string Kind(FourCC kind) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((kind >> shift) & 0xFF);
    return s;
}

// A page read into an engine without a port.
struct ReadPage {
    // With `asHtml` the file is read as HTML whatever its name says.
    explicit ReadPage(const std::string& file, bool asHtml = false) {
        // An early return here leaves `read` false. Once the bytes are loaded `read` becomes true
        // whatever the parser returns; the parser's own code is kept in `result`.
        std::string bytes;
        if (!ReadWholeFile(file, &bytes)) return;
        char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(bytes.size())));
        if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
        // Only the name given to the parser gains ".htm"; the bytes were already read from the
        // real path. A file "/tmp/x" is thus parsed as "/tmp/x.htm", which need not exist.
        const std::string name = asHtml ? file + ".htm" : file;
        PStringAssignBytes(path, name.data(), static_cast<std::int32_t>(name.size()));
        LoadEntityTable();
        cFrameSetGrid* grid = nullptr;
        char* head = nullptr;
        cFlowEngine* formStore = nullptr;
        std::uint32_t formOffset = 0;
        // The block goes in by address, so the pointer freed below is whatever the parser left in
        // the variable, not necessarily the one allocated above.
        result = ParseHtml(&block, path, engine, &reader, &grid, &head, &formStore, &formOffset);
        FreeSizedBlock(block);
        if (head) FreeSizedBlock(head);
        delete grid;
        read = true;
    }
    // The destructor body runs before the members are destroyed, so the reader goes while the
    // engine it was used with still exists.
    ~ReadPage() { delete reader; }
    // Gives the applets in run order. The pointers refer to objects in this page's engine, so they
    // may be used only while the ReadPage lives.
    std::vector<cAppletElement*> Applets() {
        std::vector<cAppletElement*> out;
        for (std::int32_t i = 0; i < engine.Runs().Count(); ++i)
            if (auto* applet = dynamic_cast<cAppletElement*>(engine.Runs().ObjectAt(i)))
                out.push_back(applet);
        return out;
    }
    bool read = false;
    Str255 path{};
    ResultCode result = kNoErr;
    cFlowEngine engine{nullptr, 0, nullptr, kBlockNormal};
    cHtmlReader* reader = nullptr;
};

// "/a/b.htm" gives "/a". Both "b.htm" and "/b.htm" give an empty string, so a caller must not take
// two empty results for the same folder.
std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Any failure of stat counts as absence, including a link whose target is gone or a folder that
// may not be searched.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Writes the page of applet N, counted from 1, reports where it went and what it holds, parses it
// back, then stops the applet and looks whether the page is gone. The applet belongs to `page`,
// which therefore has to last to the end.
int AppletPage(const Args& args) {
    const char* usage = "applet-page FILE [N]";
    long long n = 1;
    // N is parsed only when it was given and otherwise stays 1. Refusing values below 1 here keeps
    // the later `n - 1` from wrapping round when it is made unsigned.
    if (args.empty() || args.size() > 2 || (args.size() == 2 && (!ParseInt(args[1], &n) || n < 1)))
        return Usage(usage);
    InstallAppletPageWriter();
    ReadPage page(args[0]);
    if (!page.read) {
        std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
        return 1;
    }
    std::vector<cAppletElement*> applets = page.Applets();
    // Also covers a page with no applets. With three applets, N = 3 takes index 2 and N = 4 prints
    // the error.
    if (static_cast<std::size_t>(n) > applets.size()) {
        std::printf("error %d\n", kParamErr);
        return 0;
    }
    cAppletElement& applet = *applets[static_cast<std::size_t>(n - 1)];
    if (const ResultCode r = applet.WriteTempPage(); r != kNoErr) {
        std::printf("error %d\n", r);
        return 0;
    }
    // Copied into a string because the path is needed again after StopApplet, when the applet may
    // no longer hold it.
    const std::string pagePath = PStringText(applet.TempPagePath());
    std::string classFolder;
    // The folder stays empty when the applet has no source, when no local path can be had, or when
    // the source is not local; the page is then reported as "temporary".
    if (const cLinkRef* source = applet.GetSource()) {
        Str255 classPath{};
        bool notLocal = false;
        if (source->GetLocalPath(classPath, nullptr, nullptr, &notLocal, true) == kNoErr && !notLocal)
            classFolder = Folder(PStringText(classPath));
    }
    const bool beside = !classFolder.empty() && Folder(pagePath) == classFolder;
    std::printf("place %s\n", beside ? "beside-class" : "temporary");
    struct stat st {};
    ::stat(pagePath.c_str(), &st);
    // The permission bits are printed in octal, so owner read and write shows as "file 600". `st`
    // starts zeroed, and a stat that fails prints "file 0".
    std::printf("file %o\n", static_cast<unsigned>(st.st_mode & 0777));
    std::string bytes;
    ReadWholeFile(pagePath, &bytes);
    std::printf("page %s\n", Escaped(bytes.data(), bytes.size()).c_str());
    {
        // The written page is forced to be read as HTML, so the result does not hang on the ending
        // of its name.
        ReadPage back(pagePath, true);
        std::vector<cAppletElement*> read = back.Applets();
        std::printf("applets %zu\n", read.size());
        // Any count but one ends the report at the "applets" line, as there would be no single
        // applet to compare.
        if (read.size() == 1) {
            std::printf("readback java%s\n", EmbedElementText(read[0]).c_str());
            // The class the page names: CODEBASE and CODE resolved against
            // the page's own file URL.
            std::string url = read[0]->CodeBaseGiven() ? read[0]->CodeBase() : std::string();
            // A CODEBASE of "classes" and a CODE of "A.class" must give "classes/A.class"; joined
            // without the slash they would name "classesA.class".
            if (!url.empty() && url.back() != '/') url += '/';
            url += read[0]->Code();
            char* base = nullptr;
            if (PathToFileURL(pagePath.c_str(), nullptr, 0, &base) == kNoErr) {
                cLinkRef baseLink, link;
                if (baseLink.SetURL(base, static_cast<std::int32_t>(std::strlen(base))) == kNoErr &&
                    link.SetURL(url.data(), static_cast<std::int32_t>(url.size())) == kNoErr &&
                    link.MakeAbsolute(baseLink) == kNoErr && link.URL())
                    std::printf("class %s\n", link.URL());
                FreeSizedBlock(base);
            }
        }
    }
    // The page is only the applet's while it runs: stopping it removes it.
    applet.StopApplet();
    std::printf("removed %s\n", Exists(pagePath) ? "no" : "yes");
    return 0;
}

// Feeds the whole file to the applet's scrap reader through a memory stream and prints the applet
// that results.
int Pxap(const Args& args) {
    if (args.size() != 1) return Usage("pxap FILE");
    std::string bytes;
    if (!ReadWholeFile(args[0], &bytes)) {
        std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
        return 1;
    }
    cMemoryStream stream;
    // An empty file skips the write, and the scrap reader is still called, with a length of 0, so
    // its answer to empty input shows.
    if (!bytes.empty() &&
        stream.WriteBytes(bytes.data(), static_cast<std::int32_t>(bytes.size())) != kNoErr) {
        std::printf("error %d\n", kMemFullErr);
        return 0;
    }
    // The stream is rewound so that reading starts at the first byte written, not after the last.
    stream.SetPosition(0);
    auto* applet = new cAppletPreviewElement(nullptr, nullptr);
    const ResultCode r = applet->ReadScrapFlavor(stream, static_cast<std::int32_t>(bytes.size()));
    if (r != kNoErr)
        std::printf("error %d\n", r);
    else
        std::printf("java%s\n", EmbedElementText(applet).c_str());
    // The applet is given up through Release, not delete, and only after its text has been
    // printed.
    applet->Release();
    return 0;
}

// Accepts only two positive decimal numbers with one "x" between them: "320x240" gives 320 and
// 240. "320x240x2" fails because the second number stops before the end of the text, and "0x10"
// fails because the width is 0. The outputs may have been written even when the result is false.
bool ParseSize(const std::string& text, std::int32_t* w, std::int32_t* h) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const auto a = std::from_chars(text.data(), text.data() + x, *w);
    const auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), *h);
    return a.ec == std::errc() && a.ptr == text.data() + x && b.ec == std::errc() &&
           b.ptr == text.data() + text.size() && *w > 0 && *h > 0;
}

// Prints one line for each plug-in, then the Java permission. `index` counts plug-ins only, from
// 1, so text runs between them do not shift the numbers. Movies and applets are plug-ins too and
// add their own fields to the same line.
void PrintElements(const char* step, cFlowEngine& engine, cTimedObjectList& timed) {
    std::int32_t index = 0;
    for (std::int32_t i = 0; i < engine.Runs().Count(); ++i) {
        auto* plugin = dynamic_cast<cPluginElement*>(engine.Runs().ObjectAt(i));
        if (!plugin) continue;
        std::printf("%s %d %s size %d %d bitmap %d timed %d", step, ++index,
                    Kind(plugin->GetKind()).c_str(), plugin->WidthInUse(), plugin->HeightInUse(),
                    plugin->BitmapId(), timed.IndexOf(plugin) >= 0 ? 1 : 0);
        if (const auto* movie = dynamic_cast<cMovieElement*>(plugin)) {
            std::printf(" movie %s", movie->Movie() ? "open" : "none");
            // The frame is asked for only when a movie is open; otherwise the line ends at "movie
            // none".
            if (movie->Movie()) {
                platform::MovieRect frame;
                movie->GetMovieFrame(&frame);
                std::printf(" frame %d %d %d %d", frame.left, frame.top, frame.right, frame.bottom);
            }
        }
        if (const auto* applet = dynamic_cast<cAppletPreviewElement*>(plugin)) {
            std::printf(" running %d page %s", applet->IsRunning() ? 1 : 0,
                        applet->TempPagePath() ? "kept" : "none");
        }
        std::printf("\n");
    }
    std::printf("%s java-allowed %d\n", step, IsJavaAllowed() ? 1 : 0);
}

// The mode is set before the loop, so that every element updates itself under the new mode.
void SetActivity(cFlowEngine& engine, bool preview) {
    SetPreviewMode(preview);
    for (std::int32_t i = 0; i < engine.Runs().Count(); ++i)
        if (auto* element = dynamic_cast<cEmbeddedElement*>(engine.Runs().ObjectAt(i)))
            element->UpdateActivity();
}

int Preview(const Args& args) {
    const char* usage = "preview FILE [--player WxH] [--runtime start|fail]";
    if (args.empty()) return Usage(usage);
    // Declared outside the block below, so the scripted player and runtime outlive the page that
    // uses them and their counters can still be read.
    std::unique_ptr<testsupport::ScriptedMoviePlayer> player;
    std::unique_ptr<testsupport::ScriptedAppletRuntime> runtime;
    // Options come in pairs of name and value, hence the step of two; a name without a value is a
    // usage error.
    for (std::size_t i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return Usage(usage);
        if (args[i] == "--player") {
            std::int32_t w = 0, h = 0;
            if (!ParseSize(args[i + 1], &w, &h)) return Usage(usage);
            player = std::make_unique<testsupport::ScriptedMoviePlayer>(w, h);
        } else if (args[i] == "--runtime" && (args[i + 1] == "start" || args[i + 1] == "fail")) {
            runtime = std::make_unique<testsupport::ScriptedAppletRuntime>(args[i + 1] == "start");
        } else {
            return Usage(usage);
        }
    }
    // Graphics start only after the arguments are accepted, so the usage returns above have
    // nothing to shut down.
    if (!InitGraphics()) {
        std::fprintf(stderr, "no graphics\n");
        return 1;
    }
    int status = 0;
    {
        // Started as the program starts: the timed-object list, the applet
        // page writer, Java preview allowed.
        cTimedObjectList timed;
        SetTimedObjectList(&timed);
        cRecordingAppShell shell;
        InstallAppletPageWriter();
        EnableJavaPreview();
        {
            // The page has a scope of its own, so its elements are gone before the preview state
            // and the timed-object list are taken down below.
            ProbePage page(args[0], 600, 800);
            if (!page.Ok()) {
                std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
                status = 1;
            } else {
                cFlowEngine& engine = page.Engine();
                page.Draw();
                PrintElements("edit", engine, timed);
                // The second round shows whether leaving preview put the elements back in a state
                // from which it can be entered again.
                for (const char* round : {"first", "second"}) {
                    SetActivity(engine, true);
                    page.Draw();
                    timed.Tick();
                    PrintElements((std::string(round) + "-preview").c_str(), engine, timed);
                    SetActivity(engine, false);
                    page.Draw();
                    PrintElements((std::string(round) + "-left").c_str(), engine, timed);
                }
                if (runtime)
                    std::printf("runtime sessions %d pages %zu starts %d shutdowns %d frames %d\n",
                                runtime->sessions, runtime->pages.size(), runtime->starts,
                                runtime->shutDowns, runtime->framesLive);
                // Idle calls are reduced to 0 or 1, so that the output does not depend on their
                // number.
                if (player)
                    std::printf("player loads %d opened %d stops %d idles %d\n", player->loads,
                                player->opened, player->stops, player->idles > 0 ? 1 : 0);
            }
        }
        // Reached also when the page could not be read. The list pointer has to be cleared before
        // `timed` leaves scope, or the global would point at a dead object.
        SetPreviewMode(false);
        EndAppletSession();
        ResetAppletPreviewForTests();
        SetTimedObjectList(nullptr);
    }
    FreeTempRegionPool();
    TermGraphics();
    return status;
}

// Built during static initialisation, before main. The usage texts repeat those in the functions,
// so a change to a command's arguments has to be made in both places.
const Registrar registrar({
    {"applet-page", "applet-page FILE [N]",
     "writes the one-applet page of the Nth applet and reads it back", AppletPage},
    {"pxap", "pxap FILE", "reads FILE as a \"pxap\" block into an applet", Pxap},
    {"preview", "preview FILE [--player WxH] [--runtime start|fail]",
     "enters and leaves preview twice over a page's plug-ins, movies and applets", Preview},
});

} // namespace
} // namespace probe
