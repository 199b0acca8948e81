// A page view on a frame with a page read from HTML, and the dump of its
// engine: text, runs, blocks and selection, one item a line, so that two
// states of a page compare as strings.
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/common_doc.h"
#include "app/page_file.h"
#include "engine/flow_engine.h"
#include "platform/window_surface.h"
#include "engine/text_style.h"
#include "html/html_page_data.h"
#include "html/html_writer.h"
#include "toolbox/stream.h"
#include "tests/support/test_fonts.h"
#include "tests/support/test_frame.h"
#include "toolbox/preferences.h"
#include "views/action.h"
#include "views/text_view.h"

// The block around each paragraph start: how two blocks were merged in the
// tree does not show, what the paragraphs are does.
inline void DumpParagraphs(cFlowEngine& engine, std::string& out) {
    const cTextBuffer& text = engine.Text();
    for (std::uint32_t at = 0; at <= text.Length(); ++at) {
        if (at > 0 && !IsTextMark(text.ByteAt(at - 1))) continue;
        cBlockEntry e{};
        cBlockPath path{};
        bool atStart = false;
        if (!engine.Tree().FindBlock(at, false, &e, &path, &atStart)) continue;
        out += "para " + std::to_string(at) + " kind " + std::to_string(e.kind) + " level " +
               std::to_string(e.level) + " list " + std::to_string(e.listType) + " align " +
               std::to_string(e.alignment) + " in " + std::to_string(path.containerKind) + " depth " +
               std::to_string(path.depth) + (e.attrs ? " attrs" : "") + "\n";
    }
}

// Blank lines between blocks follow how the tree happens to split them.
inline std::string WithoutBlankLines(const cMemoryStream& stream) {
    const std::string html(static_cast<const char*>(stream.Bytes().Storage()),
                           static_cast<std::size_t>(stream.Bytes().Count()));
    std::string out;
    std::size_t start = 0;
    while (start < html.size()) {
        std::size_t end = html.find('\n', start);
        if (end == std::string::npos) end = html.size();
        if (end > start) out += html.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

inline std::string WrittenBody(cFlowEngine& engine) {
    cMemoryStream stream;
    cHtmlWriter writer(&engine, &stream, false, kWritePage);
    if (writer.WriteDocument() != kNoErr) return "write failed";
    return WithoutBlankLines(stream);
}

// The page as the view saves it (its page data given to the writer).
inline std::string WrittenPage(PPageView& view) {
    cHtmlPageData data;
    const cLinkRef* base = nullptr;
    if (view.GetPageData(data, base) != kNoErr) return "no page data";
    cMemoryStream stream;
    cHtmlWriter writer(view.Engine(), &stream, false, kWritePage);
    writer.SetPageData(data);
    if (writer.WriteDocument() != kNoErr) return "write failed";
    return WithoutBlankLines(stream);
}

inline std::string EngineDump(cFlowEngine& engine, bool withSelection = true) {
    std::string out = "text ";
    for (std::uint32_t i = 0; i < engine.Text().Length(); ++i) {
        const unsigned char b = engine.Text().ByteAt(i);
        if (b < 32 || b > 126) out += "\\x" + std::to_string(b) + ";";
        else out += static_cast<char>(b);
    }
    out += "\n";
    const cRunTable& runs = engine.Runs();
    for (std::int32_t i = 0; i < runs.Count(); ++i) {
        const cRunObject* object = runs.ObjectAt(i);
        out += "run " + std::to_string(runs.EntryStart(i)) + " " + std::to_string(runs.EntryLength(i)) + " ";
        out += object->IsStyle() ? "style " + std::to_string(static_cast<const cTextStyle*>(object)->Bits()) : "element";
        out += "\n";
    }
    DumpParagraphs(engine, out);
    out += WrittenBody(engine);
    if (withSelection) {
        cTextRange s = engine.Selection().Range();
        s.Order();
        out += "selection " + std::to_string(s.start.offset) + " " + std::to_string(s.end.offset) + "\n";
    }
    return out;
}

inline std::string EngineString(const cFlowEngine& engine) {
    return std::string(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
}

// A document of a kind that saves and reverts nothing.
struct TestDocument : PCommonDoc {
    explicit TestDocument(std::uint32_t kind = kPageDocument) { SetKind(kind); }
    void Revert() override {}
    void Save(const unsigned char*) override {}
    bool GetPathSpec(unsigned char* path) override {
        path[0] = 0;
        return false;
    }
};

// Hands a window's keys to a page view, as its page window will.
struct KeysToView : platform::WindowEvents {
    explicit KeysToView(PPageView& view) : view_(view) {}
    void KeyDown(platform::WindowSurface*, const platform::EventRecord& record) override {
        view_.WindowKey(record.message, record.modifiers);
    }
    PPageView& view_;
};

struct PageFixture : ::testing::Test {
    void SetUp() override {
        InstallPreferences(&preferences);
        view.SetParentFrame(&frame);
        ASSERT_EQ(view.Init(nullptr), kNoErr);
    }
    void TearDown() override { InstallPreferences(nullptr); }
    void Load(const std::string& html) {
        static const unsigned char path[] = "\x0a/tmp/a.htm";
        ASSERT_EQ(view.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path), kNoErr);
        // Nothing lays the page out in a window yet: the lines are broken here.
        ASSERT_EQ(view.Engine()->RecalcRange(0, -1), kNoErr);
        view.SetChangeCount(0, true);
        frame.SetChanged(false);
        frame.NoteSaved();
    }
    cFlowEngine& Engine() { return *view.GetEditContext(); }
    // Offset of the first occurrence of the text (its end with atEnd).
    std::uint32_t At(const std::string& text, bool atEnd = false) {
        const std::size_t at = EngineString(Engine()).find(text);
        EXPECT_NE(at, std::string::npos) << text;
        return static_cast<std::uint32_t>(at + (atEnd ? text.size() : 0));
    }
    void Select(std::uint32_t start, std::uint32_t end) { Engine().SetSelection(cTextRange(start, end), true); }
    void Caret(std::uint32_t at) { Select(at, at); }
    // The page's first element selected, as a click leaves it.
    cEmbeddedElement* SelectFirstElement() {
        cFlowEngine& e = Engine();
        for (std::uint32_t at = 0; at < e.Text().Length(); ++at) {
            Select(at, at + 1);
            if (cEmbeddedElement* element = e.SelectedObject()) return element;
        }
        ADD_FAILURE() << "no element";
        return nullptr;
    }
    void Key(std::uint32_t character, std::uint16_t modifiers = 0) {
        view.HandleKeyPress(cKeyEvent{character, 0, modifiers});
    }
    void Type(const std::string& text) {
        for (unsigned char c : text) view.CharacterTyped(c, 0);
    }
    // The page's file becomes a.htm of the test data, which URL fields are
    // relative to.
    void GiveBase() {
        const std::string page = std::string(std::getenv("QUILLET_TEST_DATA")) + "/a.htm";
        unsigned char path[256];
        path[0] = static_cast<unsigned char>(page.size());
        std::memcpy(path + 1, page.data(), page.size());
        cPageFile* file = new cPageFile(path, false);
        view.SetPageFile(file, false);
        static_cast<void>(file->Release());  // the view holds its own reference
    }
    void UndoCommand() { EXPECT_TRUE(frame.DoCommand(kUndoCommand, 0)); }
    std::string UndoItem() {
        bool enabled = false, usesCheck = false;
        std::uint16_t mark = 0;
        unsigned char text[256] = {0};
        static_cast<void>(frame.GetCommandState(kUndoCommand, enabled, usesCheck, mark, text));
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]) + (enabled ? "" : " (disabled)");
    }
    cTypingAction* Typing() { return dynamic_cast<cTypingAction*>(frame.GetLastAction()); }

    platform::ScopedTestFonts fonts;
    cDefaultPreferences preferences;
    TestFrame frame;
    cTextView view;
};

// A page view whose port is a real window's, its keys through the window's
// queue: keys posted before any runs arrive as fast typing does.
struct WindowPageFixture : ::testing::Test {
    void SetUp() override {
        InstallPreferences(&preferences);
        window.SetEvents(&events);
        document.SetFrame(&frame);
        document.SetActiveView(&view);
        view.SetParentFrame(&frame);
        ASSERT_EQ(view.Init(&window), kNoErr);
    }
    void TearDown() override { InstallPreferences(nullptr); }
    // The page, its lines broken, the caret at `caret`, the page saved.
    void Load(const std::string& html, std::uint32_t caret) {
        static const unsigned char path[] = "\x0a/tmp/a.htm";
        ASSERT_EQ(view.ParseSourceIntoView(html.data(), static_cast<std::uint32_t>(html.size()), path), kNoErr);
        ASSERT_EQ(view.Engine()->RecalcRange(0, -1), kNoErr);
        view.Engine()->SetSelection(cTextRange(caret, caret), true);
        document.SetModified(false);
    }
    void Post(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        auto* widget = static_cast<QWidget*>(window.Widget());
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
        QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
    }
    void PostText(const std::string& text) {
        for (char c : text) Post(Qt::Key_A, QString(QChar(c)));
    }
    void Run() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    std::string Text() { return EngineString(*view.Engine()); }

    platform::ScopedTestFonts fonts;
    cDefaultPreferences preferences;
    // The window outlives the view, whose teardown still reaches it.
    platform::WindowSurface window{400, 200, nullptr};
    TestFrame frame;
    TestDocument document;
    cTextView view;
    KeysToView events{view};
};
