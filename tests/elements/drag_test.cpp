// Drags between engines through the drag reference and the platform's drag
// hook (the offscreen platform has no drag loop of its own).
#include "engine/engine_drag.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/flow_engine.h"
#include "engine/run_object.h"
#include "platform/drag.h"
#include "platform/window_surface.h"
#include "tests/support/engine_text.h"
#include "toolbox/clipboard.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"

namespace {

using namespace std::string_literals;


// The callback's effects are matched with the allowed ones and a single effect comes out, with
// copy ahead of move. The second row shows a fallback: the callback names move alone, but an
// allowed link is chosen, whereas an allowed copy in the first row gives none. A callback that
// answers none gets none, whatever is allowed.
TEST(DropEffectTest, OneEffectBothSidesAllow) {
    struct Case {
        std::uint32_t callback, allowed, expected;
    } cases[] = {
        {kDropMove, kDropCopy, kDropNone},
        {kDropMove, kDropCopy | kDropLink, kDropLink},
        {kDropCopy | kDropMove, kDropCopy, kDropCopy}, // never the forbidden move
        {kDropCopy | kDropMove, kDropMove | kDropLink, kDropMove},
        {kDropNone, kDropCopy | kDropMove | kDropLink, kDropNone},
        {kDropLink, kDropCopy | kDropMove | kDropLink, kDropLink},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseDropEffect(c.callback, c.allowed), c.expected) << c.callback << " " << c.allowed;
}

// Records what the sender offered and reads it as a drop would.
struct Capture {
    std::vector<FourCC> promised;
    std::string text;
    bool privateReadable = false;
};

// Sender callback that supplies the promised text when the target asks for it. It appends ten
// bytes at offset 0 and ten at offset 10. The attempt at offset 20 in between must leave the first
// piece untouched, since it would open a gap.
ResultCode TwoPieceSender(FourCC flavor, void*, std::uint32_t item, cDragRef* drag) {
    if (flavor != kFlavorTextKind) return kFlavorNotAvailableErr;
    EXPECT_EQ(SetDragFlavorData(drag, item, flavor, "0123456789", 10, 0), kNoErr);
    EXPECT_EQ(SetDragFlavorData(drag, item, flavor, "abcdefghij", 10, 20), kParamErr); // not at the end
    // The result of the last piece is also the answer of the sender.
    return SetDragFlavorData(drag, item, flavor, "abcdefghij", 10, 10);
}

TEST(DragRefTest, PromisedTextRenderedInPiecesReachesTheTargetWhole) {
    std::string block;
    // The hook takes the place of the platform's drag loop and runs inside TrackDrag. Reading the
    // text there is what makes the drag reference call the sender.
    platform::SetDragLoopHook([&block](const platform::DropData& data) {
        EXPECT_TRUE(data.Get(kFlavorTextKind, &block));
        return platform::kDropEffectCopy;
    });
    cDragRef drag(TwoPieceSender, nullptr);
    ASSERT_TRUE(drag.BeginDrag(cShortPoint{}));
    // Null data of size 0 is a promise: the flavor is announced now and its bytes come from
    // TwoPieceSender later.
    ASSERT_EQ(drag.AddFlavorData(kFlavorTextKind, nullptr, 0), kNoErr);
    EXPECT_EQ(drag.TrackDrag(), kNoErr);
    // The hook holds a reference to the local block, so it must be gone before the test returns.
    platform::SetDragLoopHook(nullptr);
    // The target sees 21 bytes: the two pieces of ten and a closing null. The "s" literal keeps
    // that null in the comparison, where a plain C string would drop it.
    EXPECT_EQ(block, "0123456789abcdefghij\0"s);
}

TEST(DragRefTest, DroppedDataIsCopiedOnlyFromWithinItself) {
    auto data = platform::MakeForeignDrop({{"text/plain", "hello"}}, kDropCopy);
    // The four-argument form builds the receiving side: tracking callback, receive callback, and
    // as the last argument the pointer handed to both.
    cDragRef drop(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(drop.NotifyEnter(data.get()), kDropNone); // no callback, no effect
    std::int32_t size = 0;
    ASSERT_EQ(drop.GetFlavorSize(kFlavorTextKind, &size), kNoErr);
    // The five letters of "hello", with no terminating null counted.
    EXPECT_EQ(size, 5);
    char buffer[16] = {};
    // The count goes in as the room in the buffer and comes back as the bytes copied. From offset
    // 2 of 5 bytes that is 3, "llo".
    std::int32_t count = 16;
    ASSERT_EQ(drop.GetFlavorData(kFlavorTextKind, buffer, &count, 2), kNoErr);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)), "llo");
    count = 1;
    // Offset 6 lies beyond the 5 bytes, so the call fails instead of copying nothing.
    EXPECT_EQ(drop.GetFlavorData(kFlavorTextKind, buffer, &count, 6), kParamErr);
    EXPECT_EQ(drop.HasFlavor(kFlavorPictureKind), kFlavorNotAvailableErr);
    drop.NotifyLeave();
}

// The bookmark format holds the URL, a newline and the title. As a URL flavor it keeps its 18
// bytes, but the newline becomes a carriage return.
TEST(DragRefTest, NetscapeBookmarkIsAUrl) {
    auto data = platform::MakeForeignDrop({{"_NETSCAPE_URL", "http://n.org/\nNews"}}, kDropCopy);
    cDragRef drop(nullptr, nullptr, nullptr, nullptr);
    static_cast<void>(drop.NotifyEnter(data.get())); // the effect does not matter here
    std::int32_t size = 0;
    ASSERT_EQ(drop.GetFlavorSize(kFlavorUrl, &size), kNoErr);
    std::string url(static_cast<std::size_t>(size), '\0');
    ASSERT_EQ(drop.GetFlavorData(kFlavorUrl, url.data(), &size, 0), kNoErr);
    EXPECT_EQ(url, "http://n.org/\rNews");
}

// What the two callbacks below share through their refCon: the engine that receives, the offset to
// insert at, and the flavors seen at the drop.
struct Target {
    cFlowEngine* engine;
    std::uint32_t offset;
    std::vector<FourCC> offered;
};

// Tracking callback that answers copy when the engine can take the dragged item, and none
// otherwise.
std::uint32_t Track(std::int16_t, void*, void* refCon, cDragRef* drag) {
    auto* t = static_cast<Target*>(refCon);
    return CanAcceptEngineDrag(drag, 1, t->engine) ? kDropCopy : kDropNone;
}

// Receive callback: notes which flavors the drag has, then inserts its items at the target's
// offset. The list follows the order of the probes here, not the order in which the sender added
// the flavors.
std::uint32_t Receive(void*, void* refCon, cDragRef* drag) {
    auto* t = static_cast<Target*>(refCon);
    for (FourCC f : {kFlavorPrivate, kFlavorTextKind, kFlavorUrl, kFlavorPictureKind})
        if (drag->HasFlavor(f) == kNoErr) t->offered.push_back(f);
    cTextPos at;
    at.offset = t->offset;
    return cFlavorEnumerator(t->engine, drag).ForEachItem(at) == kNoErr ? kDropCopy : kDropNone;
}

// Plays a whole drop on a fresh receiving reference. If Track refuses at the enter, Receive does
// not run, so the offered list stays as it was and the engine gets no text.
std::uint32_t DropInto(Target& target, const platform::DropData& data) {
    cDragRef receiver(Track, Receive, nullptr, &target);
    if (receiver.NotifyEnter(&data) == kDropNone) return kDropNone;
    return receiver.NotifyDrop();
}

TEST(EngineDragTest, StyledDragBetweenEnginesAndALinkedWord) {
    cFlowEngine a(nullptr, 0, nullptr, kBlockNormal);
    cFlowEngine b(nullptr, 0, nullptr, kBlockNormal);
    PutEngineText(a, "see here");
    cLinkRef link;
    ASSERT_EQ(link.SetURL("http://x.org/", 13), kNoErr);
    // The link goes onto characters 4 to 8, the word "here", which is also the range dragged
    // below.
    cUrlChangeRecord record(&link, false);
    ASSERT_EQ(a.ApplyChange(cTextRange(4, 8), record), kNoErr);

    Target target{&b, 0, {}};
    // The receiving side runs inside DoDrag, in this same process, so the private flavor of the
    // sender can be used directly.
    platform::SetDragLoopHook([&target](const platform::DropData& data) { return DropInto(target, data); });
    cDragSendProc sender(&a, cTextRange(4, 8));
    EXPECT_TRUE(sender.DoDrag(cShortPoint{}));
    EXPECT_EQ(sender.LastTrack(), kNoErr);
    EXPECT_EQ(EngineText(b), "here");
    // The link could not have come from the plain text flavor. Finding it on the first run of b
    // shows that the styled content was taken first.
    const cTextStyle* style = b.Runs().StyleAt(0, false);
    ASSERT_TRUE(style && style->GetLink() && style->GetLink()->URL()); // styled, from the private flavor
    EXPECT_EQ(target.offered, (std::vector<FourCC>{kFlavorPrivate, kFlavorTextKind, kFlavorUrl}));

    // A plain-text engine takes the text of the same drag.
    cFlowEngine field(nullptr, kEnginePlainText, nullptr, kBlockNormal);
    // The hook captured target by reference, so assigning to it here sends the next drag to the
    // plain-text engine without setting a new hook.
    target = Target{&field, 0, {}};
    EXPECT_TRUE(sender.DoDrag(cShortPoint{}));
    EXPECT_EQ(EngineText(field), "here");
    platform::SetDragLoopHook(nullptr);
}

TEST(EngineDragTest, ForeignDropsAreTextOnlyAndForgedScrapsAreRefused) {
    cFlowEngine b(nullptr, 0, nullptr, kBlockNormal);
    Target target{&b, 0, {}};
    // Our private name from another process: no pointer is followed.
    auto forged = platform::MakeForeignDrop(
        {{"application/x-quillet-dnky", std::string(64, '\x41')}, {"text/plain", "safe"}}, kDropCopy);
    // The drop still succeeds, because the text beside the forged entry is enough to accept it.
    EXPECT_EQ(DropInto(target, *forged), kDropCopy);
    EXPECT_EQ(EngineText(b), "safe");
    // The private flavor is not even reported as present, so the receiver has nothing to try
    // before the text.
    EXPECT_EQ(target.offered, (std::vector<FourCC>{kFlavorTextKind}));

    cFlowEngine field(nullptr, kEnginePlainText, nullptr, kBlockNormal);
    Target fieldTarget{&field, 0, {}};
    auto picture = platform::MakeForeignDrop({{"image/bmp", "BM"}}, kDropCopy);
    // A plain-text engine has no use for a picture, so the enter already answers none and the
    // engine stays empty.
    EXPECT_EQ(DropInto(fieldTarget, *picture), kDropNone);
    EXPECT_EQ(field.Text().Length(), 0u);
}

// An existing file of the test's own, removed at the end.
struct TempFile {
    // mkstemp fills in the X's of the name in place and creates the file. The descriptor is closed
    // at once because the tests need just the path of an existing file.
    TempFile() {
        char name[] = "/tmp/quillet-drag-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        path = name;
    }
    ~TempFile() { std::remove(path.c_str()); }
    std::string path;
};

// What a drop carries as a link: the bookmark's URL, a URL without a title
// only beside text, else a dropped file's "file:" URL.
TEST(DroppedUrlTest, LinkFromUrlOrFileElseNone) {
    // Made before the table, whose "file:" rows are built from its path and need the file to exist
    // while the loop runs.
    TempFile file;
    struct Case {
        std::vector<std::pair<std::string, std::string>> formats;
        std::string url;  // empty: no link
    } cases[] = {
        {{{"_NETSCAPE_URL", "http://n.org/\nNews"}}, "http://n.org/"},
        {{{"_NETSCAPE_URL", "http://n.org/"}}, ""},
        {{{"_NETSCAPE_URL", "http://n.org/"}, {"text/plain", "n"}}, "http://n.org/"},
        {{{"text/uri-list", "file://" + file.path + "\r\n"}}, "file://" + file.path},
        {{{"text/uri-list", "file:///no/such/quillet/file\r\n"}}, ""},
        {{{"text/plain", "just text"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formats.front().second);
        auto data = platform::MakeForeignDrop(c.formats, kDropCopy);
        cDragRef drop(nullptr, nullptr, nullptr, nullptr);
        static_cast<void>(drop.NotifyEnter(data.get())); // no callback: the effect is none
        // The caller owns the link that comes back, so it is freed at the end of each round.
        std::unique_ptr<cLinkRef> link(ReadDroppedUrl(&drop, 1));
        // A null link and a link without a URL both count as the empty string, which the table
        // uses for "no link".
        EXPECT_EQ(link && link->URL() ? std::string(link->URL(), link->URLLength()) : "", c.url);
        drop.NotifyLeave();
    }
}

TEST(DragUrlOutTest, OffersUrlTextAndFileOnlyForAFileThatExists) {
    TempFile file;
    Str255 path, missing;
    PStringAssignC(path, file.path.c_str());
    PStringAssignC(missing, "/no/such/quillet/file");
    std::vector<FourCC> offered;
    std::string url, text;
    // Counts how often a drag loop really starts, which the return value of DragUrlOut does not
    // tell: it is also true when there was nothing to drag.
    int loops = 0;
    platform::SetDragLoopHook([&](const platform::DropData& data) {
        ++loops;
        // The private flavor is probed too, so the comparison below also shows that a dragged URL
        // does not offer it.
        for (FourCC f : {kFlavorUrl, kFlavorTextKind, kFlavorFile, kFlavorPrivate})
            if (data.Has(f)) offered.push_back(f);
        EXPECT_TRUE(data.Get(kFlavorUrl, &url));
        EXPECT_TRUE(data.Get(kFlavorTextKind, &text));
        return platform::kDropEffectCopy;
    });
    const cEventRecord event{};
    // The name "top" and its length 3 become the fragment "#top" behind the file's URL.
    EXPECT_TRUE(DragUrlOut(path, "top", 3, event));
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(offered, (std::vector<FourCC>{kFlavorUrl, kFlavorTextKind, kFlavorFile}));
    // Both the URL and the text reach the target with a closing null, as the promised text does in
    // the test above.
    EXPECT_EQ(url, "file://" + file.path + "#top" + '\0');
    EXPECT_EQ(text, "file://" + file.path + "#top" + '\0');

    EXPECT_TRUE(DragUrlOut(missing, nullptr, 0, event));  // begun, but nothing to drag
    // Still one: the missing file ended the call before the hook was reached.
    EXPECT_EQ(loops, 1);
    platform::SetDragStartHook([] { return false; });      // released inside the start rectangle
    EXPECT_FALSE(DragUrlOut(path, nullptr, 0, event));
    EXPECT_EQ(loops, 1);
    // Both hooks are process-wide, and the loop hook refers to locals of this test, so they are
    // cleared before it ends.
    platform::SetDragStartHook(nullptr);
    platform::SetDragLoopHook(nullptr);
}

// Qt's drag events over a window reach its receiving drag reference: the
// enter and each move ask the tracking callback at the pointer's place, a
// place it refuses is ignored, the drop inserts through the receiver.
struct WindowTarget {
    // What the window callbacks share: the engine, a log of the tracking calls with their points,
    // and whether the left half of the 100-wide window refuses drops.
    cFlowEngine* engine;
    std::vector<std::pair<std::int16_t, cShortPoint>> tracked;
    bool refuseLeftHalf = true;
};

// Logs the call before deciding, so enter, leave and refused places appear too. Just the in-window
// message at h 50 or more can give an effect, and then both copy and move are offered.
std::uint32_t TrackWindow(std::int16_t message, void*, void* refCon, cDragRef* drag) {
    auto* t = static_cast<WindowTarget*>(refCon);
    t->tracked.push_back({message, drag->DropPoint()});
    if (message != kTrackInWindow || (t->refuseLeftHalf && drag->DropPoint().h < 50)) return kDropNone;
    return CanAcceptEngineDrag(drag, 1, t->engine) ? kDropCopy | kDropMove : kDropNone;
}

// Inserts at the end of the text and answers move. The tracking ends up as copy, so the test can
// tell which of the two answers the drop event carries.
std::uint32_t ReceiveWindow(void*, void* refCon, cDragRef* drag) {
    auto* t = static_cast<WindowTarget*>(refCon);
    cTextPos at;
    at.offset = t->engine->Text().Length();
    return cFlavorEnumerator(t->engine, drag).ForEachItem(at) == kNoErr ? kDropMove : kDropNone;
}

TEST(WindowDropTest, QtDragEventsReachTheDragReference) {
    cFlowEngine engine(nullptr, 0, nullptr, kBlockNormal);
    PutEngineText(engine, "got ");
    WindowTarget target{&engine, {}};
    platform::WindowSurface window(100, 80, nullptr);
    auto* widget = static_cast<QWidget*>(window.Widget());
    cDragRef receiver(TrackWindow, ReceiveWindow, nullptr, &target);
    // Attaching is what makes the widget accept drops; from here on Qt's drag events lead to the
    // two callbacks.
    receiver.AttachToWindow(&window);
    EXPECT_TRUE(widget->acceptDrops());

    QMimeData data;
    data.setText(QStringLiteral("dropped \u00e9"));
    const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(10, 10), allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    EXPECT_TRUE(enter.isAccepted());  // always, so that moves follow
    // At h 20 the point is in the refused left half, so the event must come back ignored.
    QDragMoveEvent refused(QPoint(20, 30), allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &refused);
    EXPECT_FALSE(refused.isAccepted());
    QDragMoveEvent taken(QPoint(70, 30), allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &taken);
    EXPECT_TRUE(taken.isAccepted());
    EXPECT_EQ(taken.dropAction(), Qt::CopyAction);  // copy before move
    // One unit away from the last move, so that the point of the drop and the last tracked point
    // can be told apart below.
    QDropEvent drop(QPointF(71, 31), allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::MoveAction);
    // The accented letter arrives as the single byte E9, not as its two UTF-8 bytes.
    EXPECT_EQ(EngineText(engine), "got dropped \xe9");

    std::vector<std::int16_t> messages;
    for (const auto& [message, point] : target.tracked) messages.push_back(message);
    // The enter event makes two calls, enter and then in-window, and the two moves make one each,
    // which gives four. The drop itself does not ask the tracking callback.
    EXPECT_EQ(messages, (std::vector<std::int16_t>{kTrackEnter, kTrackInWindow, kTrackInWindow, kTrackInWindow}));
    EXPECT_EQ(target.tracked.back().second.h, 70);
    EXPECT_EQ(target.tracked.back().second.v, 30);
    // The drop moved the point to 71 although the last tracking call saw 70.
    EXPECT_EQ(receiver.DropPoint().h, 71);

    // A drag that leaves is told so; a window detached takes no drops.
    QDragEnterEvent again(QPoint(60, 10), allowed, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &again);
    QDragLeaveEvent leave;
    QApplication::sendEvent(widget, &leave);
    EXPECT_EQ(target.tracked.back().first, kTrackLeave);
    // Attaching to null detaches the receiver, and the widget stops accepting drops.
    receiver.AttachToWindow(nullptr);
    EXPECT_FALSE(widget->acceptDrops());
}

} // namespace
