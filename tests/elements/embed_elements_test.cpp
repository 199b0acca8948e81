// Plug-ins, movies and applets: their change record, the movie with a
// player that opens its movie, the applet with a runtime that starts or
// fails it, and the "pxap" block.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "elements/applet_element.h"
#include "tests/support/recording_app_shell.h"
#include "elements/icon_element.h"
#include "elements/movie_element.h"
#include "elements/plugin_element.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/timed_object_list.h"
#include "platform/device_context.h"
#include "platform/surface.h"
#include "tests/support/media_standins.h"
#include "tests/toolbox/scratch_folder.h"
#include "toolbox/app_services.h"
#include "toolbox/graphics.h"
#include "toolbox/port.h"
#include "toolbox/preferences.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"
#include "toolbox/stream.h"

namespace {


// A page engine whose port draws for a window (a memory surface), so that
// movies have a host for their controllers and applets for their frames.
class EmbedTest : public ::testing::Test {
  protected:
    // Builds from the bottom up: the port needs the surface and its device context, and the engine
    // needs the port. The player, runtime and preview state is shared by the whole process, so it
    // is set afresh for each test.
    void SetUp() override {
        ASSERT_TRUE(InitGraphics());
        surface = platform::MemorySurface::Create(400, 300);
        dc = std::make_unique<platform::DeviceContext>(surface.get());
        port = std::make_unique<cPort>(surface.get());
        port->AttachDC(dc.get(), 400, 300);
        port->Lock();
        engine = std::make_unique<cFlowEngine>(port.get(), 0, nullptr, kBlockNormal);
        SetTimedObjectList(&timed);
        ResetMoviePlayerForTests();
        ResetAppletPreviewForTests();
        EnableJavaPreview();
    }
    void TearDown() override {
        SetPreviewMode(false);
        engine.reset();
        ResetAppletPreviewForTests();
        ResetMoviePlayerForTests();
        SetAppletPageWriter(nullptr);
        // The global list points at a member of this fixture, so it is cleared before the fixture
        // goes away.
        SetTimedObjectList(nullptr);
        port->Unlock();
        TermGraphics();
        FreeTempRegionPool();
    }
    // A link to the file, for an element to take over.
    cLinkRef* FileLink(const std::string& path) {
        // The fixture keeps owning the link object; the caller just borrows the pointer.
        links.push_back(std::make_unique<cLinkRef>());
        Str255 p;
        PStringAssignC(p, path.c_str());
        EXPECT_EQ(links.back()->SetFromPath(p, nullptr, 0), kNoErr);
        return links.back().get();
    }
    // Elements made on the engine (not in its text), released at the end.
    template <class T> T* Keep(T* element) {
        kept.emplace_back(element);
        return element;
    }

    ScratchFolder folder;
    std::vector<std::unique_ptr<cLinkRef>> links;
    cTimedObjectList timed;
    std::unique_ptr<platform::MemorySurface> surface;
    std::unique_ptr<platform::DeviceContext> dc;
    std::unique_ptr<cPort> port;
    std::unique_ptr<cFlowEngine> engine;
    struct Releaser {
        // Run objects are given up through Release, where the default deleter would call delete.
        void operator()(cRunObject* o) const { o->Release(); }
    };
    std::vector<std::unique_ptr<cRunObject, Releaser>> kept;
};

TEST_F(EmbedTest, ThePluginRecordCarriesEverythingAndRestoresTheSizeRules) {
    auto* plugin = Keep(new cPluginElement(engine.get(), FileLink(folder.Write("a.wav", "x"))));
    auto* params = new cAttrList;
    ASSERT_EQ(params->Add("LOOP", "2", -1, -1), kNoErr);
    ASSERT_EQ(plugin->SetParams(params, false), kNoErr);
    // A Pascal string: the first byte is the length, 4 for "tune". The escape ends there because
    // "t" is no hexadecimal digit.
    ASSERT_EQ(plugin->SetName("\x04tune", -1), kNoErr);
    // The file written above holds the single byte "x".
    EXPECT_EQ(plugin->GetDataSize(), 1);

    // Taken before the change below, this record is the undo copy. It has to carry its own
    // parameters, since the plug-in loses its own in between.
    std::unique_ptr<cChangeRecord> saved(plugin->GetChangeRecord(kChangePlugin));
    auto* record = dynamic_cast<cPluginChangeRecord*>(saved.get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->width, 256);
    ASSERT_NE(record->params, nullptr);
    EXPECT_EQ(record->params->Count(), 1);

    // Without parameters and with no size the record leaves none and 256.
    cPluginChangeRecord change;
    change.width = 0;
    change.height = 40;
    // A record replaces the whole state instead of merging with it: the parameters, name and
    // source that it lacks are removed. Width 0 becomes the default 256, while height 40 is kept
    // as given.
    ASSERT_EQ(plugin->ApplyChange(change), kNoErr);
    EXPECT_EQ(plugin->Params(), nullptr);
    EXPECT_EQ(plugin->Name(), nullptr);
    EXPECT_EQ(plugin->GetSource(), nullptr);
    EXPECT_EQ(plugin->Width(), 256);
    EXPECT_EQ(plugin->Height(), 40);

    // The saved record brings it all back (undo).
    ASSERT_EQ(plugin->ApplyChange(*record), kNoErr);
    ASSERT_NE(plugin->Params(), nullptr);
    EXPECT_EQ(PStringText(plugin->Name()), "tune");
    EXPECT_NE(plugin->GetSource(), nullptr);
    EXPECT_EQ(plugin->Height(), 256);
}

TEST_F(EmbedTest, AMovieThatOpensTakesItsBoxAndKeepsItsBarCentred) {
    // The player has to be there before the element is made, because the movie is opened while the
    // element is being created.
    testsupport::ScriptedMoviePlayer player(160, 120);
    const std::string file = folder.Write("clip.mov", "");
    cMovieElement* movie = Keep(NewMovieElement(engine.get(), FileLink(file)));
    ASSERT_NE(movie->Movie(), 0);
    EXPECT_EQ(movie->Width(), 160);
    // The movie's own 120 and 18 more for the controller bar.
    EXPECT_EQ(movie->Height(), 138);
    EXPECT_EQ(player.loads, 1);

    // In a larger element the movie is centred, its bar at the bottom of
    // the centred frame.
    cSizeChangeRecord resize;
    resize.width = 200;
    resize.height = 200;
    ASSERT_EQ(movie->ApplyChange(resize), kNoErr);
    // Placing the element gives it the bounds from which the movie frame is worked out.
    movie->PlaceAt(0, 0, 0, 0, nullptr);
    platform::MovieRect frame;
    movie->GetMovieFrame(&frame);
    const cShortRect& b = movie->GetBounds();
    ASSERT_EQ(b.right - b.left, 200);
    // The 160-wide movie leaves 40 of the 200, half on each side, so it runs from 20 to 180.
    EXPECT_EQ(frame.left, 20);
    EXPECT_EQ(frame.right, 180);
    EXPECT_EQ(frame.bottom - frame.top, 120 + kMovieControllerBar);
    // Movie and bar are centred together: they take 138 of the 200, and half of the remaining 62
    // puts the top at 31.
    EXPECT_EQ(frame.top, (200 - kMovieControllerBar - 120) / 2);

    // A copy opens its own movie from the same file.
    cRunObject* copy = movie->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(static_cast<cMovieElement*>(copy)->Movie(), 0);
    EXPECT_NE(static_cast<cMovieElement*>(copy)->Movie(), movie->Movie());
    EXPECT_EQ(player.opened, 2);
    copy->Release();
    // Releasing the copy closes the movie it opened and leaves the first one open.
    EXPECT_EQ(player.LiveMovies(), 1);
}

TEST_F(EmbedTest, AMovieStopsWhenDeselectedOrWhenPreviewEnds) {
    testsupport::ScriptedMoviePlayer player(160, 120);
    cMovieElement* movie = Keep(NewMovieElement(engine.get(), FileLink(folder.Write("m.mov", ""))));
    ASSERT_NE(movie->Movie(), 0);

    SetPreviewMode(true);
    // Changing the mode does not touch the movie by itself; this call puts it on the timed list,
    // where it gets its idle time.
    movie->UpdateActivity();
    EXPECT_GE(timed.IndexOf(movie), 0);
    movie->Idle();
    // The controller exists once the movie has been given idle time in preview.
    EXPECT_NE(movie->Controller(), 0);
    EXPECT_GT(player.idles, 0);

    // Not selected while editing: the movie stops.
    SetPreviewMode(false);
    bool relayout = false;
    cTempRgn region;
    // UpdateActivity has not run since preview ended, so the stop counted next comes from this
    // call alone.
    movie->GetChangedRegion(&relayout, region, nullptr);
    EXPECT_EQ(player.stops, 1);

    // Leaving preview stops it and takes it off the list.
    movie->UpdateActivity();
    EXPECT_EQ(player.stops, 2);
    // A negative index means that the movie is no longer on the list.
    EXPECT_LT(timed.IndexOf(movie), 0);
}

TEST_F(EmbedTest, WithoutAPlayerEveryMovieIsAPlaceholderAndLoadingIsTriedOnce) {
    cMovieElement* movie = Keep(NewMovieElement(engine.get(), FileLink(folder.Write("m.mov", ""))));
    EXPECT_EQ(movie->Movie(), 0);
    EXPECT_EQ(movie->BitmapId(), kMissingMovieBitmap);
    // With no movie to take a size from, the width stays unset.
    EXPECT_EQ(movie->Width(), -1);
    // A player that comes later is not tried: the run has none.
    testsupport::ScriptedMoviePlayer player(10, 10);
    Keep(NewMovieElement(engine.get(), FileLink(folder.Write("n.mov", ""))));
    // The failed attempt of the first element is remembered, so the second does not ask the new
    // player at all.
    EXPECT_EQ(player.loads, 0);
}

// Writes a fixed page; the runtime stand-in only loads it.
ResultCode FakePage(const cRunObject&, cStream& stream, const unsigned char*) {
    static const char kPage[] = "<APPLET CODE=\"A.class\"></APPLET>";
    // One less than the array size, so the terminating null is not written to the page.
    return stream.WriteBytes(kPage, sizeof kPage - 1);
}

class AppletTest : public EmbedTest {
  protected:
    // The base comes first, since the applet needs its engine and folder. The page writer is set
    // before a test can start the applet, and the base TearDown removes it.
    void SetUp() override {
        EmbedTest::SetUp();
        SetAppletPageWriter(FakePage);
        classFile = folder.Write("A.class", "");
        applet = Keep(new cAppletPreviewElement(engine.get(), FileLink(classFile)));
    }
    std::string classFile;
    // Borrowed: the list of kept elements owns the applet.
    cAppletPreviewElement* applet = nullptr;
};

TEST_F(AppletTest, AChangeOrAResizeStopsARunningAppletAndStartsItAgain) {
    testsupport::ScriptedAppletRuntime runtime(true);
    SetPreviewMode(true);
    applet->UpdateActivity();
    ASSERT_TRUE(applet->IsRunning());
    EXPECT_EQ(runtime.starts, 1);
    // The page was loaded beside the class file, then removed.
    ASSERT_EQ(runtime.pages.size(), 1u);
    // Searching from position 0 and finding the folder there means that the path begins with it.
    EXPECT_EQ(runtime.pages[0].rfind(folder.Path() + "/", 0), 0u);
    EXPECT_EQ(applet->TempPagePath(), nullptr);
    EXPECT_NE(runtime.console, nullptr);

    cSizeChangeRecord resize;
    resize.width = 50;
    resize.height = 60;
    // The new size reaches a running applet through a restart, which explains one shutdown and a
    // second start.
    ASSERT_EQ(applet->ApplyChange(resize), kNoErr);
    EXPECT_EQ(runtime.shutDowns, 1);
    EXPECT_EQ(runtime.starts, 2);
    EXPECT_TRUE(applet->IsRunning());

    // The applet stops for the length of the resize. The state returned here must go back to
    // EndResize, which starts the applet for the third time.
    void* state = applet->BeginResize(cShortPoint{0, 0}, 0);
    EXPECT_FALSE(applet->IsRunning());
    applet->EndResize(state);
    EXPECT_TRUE(applet->IsRunning());
    EXPECT_EQ(runtime.starts, 3);

    SetPreviewMode(false);
    applet->UpdateActivity();
    EXPECT_FALSE(applet->IsRunning());
    EXPECT_EQ(runtime.framesLive, 0);
    // The three starts shared one session; it is not opened again for a restart.
    EXPECT_EQ(runtime.sessions, 1);
}

TEST_F(AppletTest, AFailedStartShowsItsPictureAndLeavesNoPage) {
    testsupport::ScriptedAppletRuntime runtime(false);
    SetPreviewMode(true);
    applet->UpdateActivity();
    EXPECT_FALSE(applet->IsRunning());
    EXPECT_TRUE(applet->StartFailed());
    EXPECT_EQ(applet->TempPagePath(), nullptr);
    ASSERT_EQ(runtime.pages.size(), 1u);
    // The runtime kept the page's text when it loaded it, which is needed here because the file
    // itself has been removed by now.
    EXPECT_NE(runtime.pageTexts[0].find("APPLET"), std::string::npos);
    std::ifstream gone(runtime.pages[0]);
    EXPECT_FALSE(gone.good());
    // Drawn in preview it shows the failed picture and is not tried again.
    gCurrentPort = port.get();
    // Drawing goes to the global current port, so it is set just for this call and cleared again
    // before the port is destroyed.
    applet->DrawContent(nullptr, 0);
    gCurrentPort = nullptr;
    EXPECT_EQ(applet->BitmapId(), kAppletFailedBitmap);
    EXPECT_EQ(runtime.pages.size(), 1u);
}

TEST_F(AppletTest, ASessionThatDoesNotOpenTurnsJavaPreviewOffForTheRun) {
    testsupport::ScriptedAppletRuntime runtime(true);
    // Set before preview begins, because the session is opened when the applet is first started.
    runtime.sessionOpens = false;
    SetPreviewMode(true);
    applet->UpdateActivity();
    EXPECT_FALSE(IsJavaAllowed());
    // Without a session no page is handed to the runtime, and no temporary page is left behind
    // either.
    EXPECT_TRUE(runtime.pages.empty());
    EXPECT_EQ(applet->TempPagePath(), nullptr);
    EXPECT_EQ(applet->GetFlags() & kRunLive, 0u);
    // Leaving and entering again tries nothing more.
    SetPreviewMode(false);
    applet->UpdateActivity();
    SetPreviewMode(true);
    applet->UpdateActivity();
    applet->RunInPreview();
    // The failed attempt counts as the one session. Entering preview again and asking directly for
    // a run both add nothing.
    EXPECT_EQ(runtime.sessions, 1);
    gCurrentPort = port.get();
    applet->DrawContent(nullptr, 0);
    gCurrentPort = nullptr;
    // The ordinary applet picture, not the failed one: here Java is off, and this applet was not
    // itself tried and refused.
    EXPECT_EQ(applet->BitmapId(), kAppletBitmap);
}

TEST_F(AppletTest, WithPreviewJavaOffNoSessionIsOpened) {
    testsupport::ScriptedAppletRuntime runtime(true);
    cScopedPreferences prefs;
    prefs.previewJava = 0;
    SetPreviewMode(true);
    applet->UpdateActivity();
    EXPECT_EQ(runtime.sessions, 0);
    EXPECT_FALSE(applet->IsRunning());
    // Unlike a session that fails, the preference does not withdraw the permission for the run; it
    // just keeps the session from being opened.
    EXPECT_TRUE(IsJavaAllowed());
}

TEST_F(AppletTest, ConsoleOutputAndShownDocumentsGoToTheShell) {
    cRecordingAppShell shell;
    JavaOutputToConsole("tick", 4);
    // The console text gains a line end that the four bytes given did not have.
    EXPECT_EQ(shell.consoleText, "tick\n");
    EXPECT_EQ(ShowDocumentFromApplet("http://example.com/x.htm", "_blank"), kNoErr);
    ASSERT_EQ(shell.openedLinks.size(), 1u);
    EXPECT_EQ(shell.openedLinks[0].url, "http://example.com/x.htm");
    // An empty address is an error and does not reach the shell, so the count of opened links
    // stays at one.
    EXPECT_NE(ShowDocumentFromApplet("", nullptr), kNoErr);
    EXPECT_EQ(shell.openedLinks.size(), 1u);
}

TEST_F(AppletTest, APxapBlockGivesSizeClassAndName) {
    // The block starts with four 32-bit words: the first stays zero here, then come the total
    // size, the width and the height. The class file's path and the name follow, each closed by a
    // null.
    std::string block(16, '\0');
    // Writes a number with its lowest byte first, so 120 is stored as 78 00 00 00 in hexadecimal.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) block[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    block += classFile + '\0' + "clock" + '\0';
    // Filled in after the strings were appended, because the size counts the whole block with its
    // 16-byte header.
    put(4, static_cast<std::uint32_t>(block.size()));
    put(8, 120);
    put(12, 80);
    cMemoryStream stream;
    ASSERT_EQ(stream.WriteBytes(block.data(), static_cast<std::int32_t>(block.size())), kNoErr);
    // Writing left the position at the end, so it goes back to the start for reading.
    stream.SetPosition(0);
    // Made without an engine or a link, so the size, source and name checked below can come from
    // the block alone.
    auto* pasted = Keep(new cAppletPreviewElement(nullptr, nullptr));
    ASSERT_EQ(pasted->ReadScrapFlavor(stream, static_cast<std::int32_t>(block.size())), kNoErr);
    EXPECT_EQ(pasted->Width(), 120);
    EXPECT_EQ(pasted->Height(), 80);
    ASSERT_NE(pasted->GetSource(), nullptr);
    // The block held a plain path; the element turns it into a "file:" link.
    EXPECT_EQ(std::string(pasted->GetSource()->URL()).rfind("file://", 0), 0u);
    EXPECT_EQ(PStringText(pasted->Name()), "clock");
    // Never offered as "pxap".
    cMemoryStream out;
    EXPECT_EQ(pasted->WriteScrapFlavor(out), kFlavorNotAvailableErr);
}

} // namespace
