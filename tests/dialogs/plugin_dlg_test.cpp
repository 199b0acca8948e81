// The dialog of plug-ins, movies and applets on a real page view: what it
// shows for each kind, an untouched OK writes the page as it was, and each
// edit (fields or parameters) is one undoable step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/page_file.h"
#include "dialogs/element_props_dlg.h"
#include "dialogs/properties_manager.h"
#include "platform/dialog.h"
#include "platform/kv_grid.h"
#include "resources/dialogs/dialog_ids.h"
#include "tests/support/grid_pairs.h"
#include "tests/support/modal_hook.h"
#include "tests/views/page_fixture.h"

namespace {

// The x behind the body gives the paragraph some text after the element.
std::string Page(const std::string& body) { return "<HTML><BODY><P>" + body + "x</P></BODY></HTML>"; }

// SRC, WIDTH and HEIGHT have fields of their own in the dialog; AUTOSTART and LOOP end up in the
// parameter grid. LOOP has no value.
constexpr const char* kPlugin = "<EMBED SRC=\"http://h/a.mid\" WIDTH=\"100\" HEIGHT=\"50\" AUTOSTART=\"true\" LOOP>";
// Has no WIDTH, so the dialog has to come up with a width itself.
constexpr const char* kMovie = "<EMBED SRC=\"http://h/clip.mov\" NAME=\"m\">";
constexpr const char* kApplet =
    "<APPLET CODE=\"A.class\" WIDTH=\"20\" HEIGHT=\"30\" HSPACE=\"4\"><PARAM NAME=\"speed\" VALUE=\"3\"></APPLET>";

struct PluginDialog : PageFixture {
    // Runs the selected element's dialog with `act`, then OK (or Cancel).
    int Run(const std::function<void(platform::Dialog&)>& act, bool ok = true) {
        // A null act means that the user just presses the button.
        ScopedModalHook hook([&](platform::Dialog& d) {
            if (act) act(d);
            EXPECT_TRUE(d.UserClick(ok ? kOkItem : kCancelItem));
        });
        manager.ShowSelectionProperties(&view);
        return hook.runs;
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void Open(const char* body) {
        Load(Page(body));
        ASSERT_NE(SelectFirstElement(), nullptr);
    }
    std::string Written() { return WrittenBody(*view.Engine()); }

    cPropertiesManager manager;
};

// Each grid row becomes "name=value", so a parameter without a value reads "LOOP=".
std::vector<std::string> Params(platform::Dialog& d) { return GridPairTexts(d, kPluginParamsGridItem, "="); }

}  // namespace

TEST_F(PluginDialog, ShowsEachKindWithItsTitleAndParameters) {
    const struct {
        const char* body;
        const char* title;
        bool browse;
        const char* location;
        const char* width;
        const char* hspace;
        std::vector<std::string> params;
    } cases[] = {
        {kPlugin, "Plugin Properties", true, "http://h/a.mid", "100", "0", {"AUTOSTART=true", "LOOP="}},
        {kMovie, "Movie Properties", false, "http://h/clip.mov", "256", "0", {}},
        {kApplet, "Java Applet Properties", true, "A.class", "20", "4", {"speed=3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Open(c.body);
        // The run ends in Cancel, as this test only looks. The 1 it returns shows that the dialog
        // did open and the checks inside it ran.
        EXPECT_EQ(Run([&](platform::Dialog& d) {
                      EXPECT_EQ(d.Title(), c.title);
                      EXPECT_EQ(d.ItemShown(kPluginBrowseItem), c.browse);
                      // A movie's file stays the one it was inserted with.
                      EXPECT_EQ(d.ItemEnabled(kPluginLocationItem), c.browse);
                      // Only part of the text has to match, so the location may stand in a longer
                      // URL.
                      EXPECT_NE(d.ItemText(kPluginLocationItem).find(c.location), std::string::npos)
                          << d.ItemText(kPluginLocationItem);
                      // A movie tag without WIDTH shows 256, whereas an absent HSPACE reads "0" on
                      // the next line.
                      EXPECT_EQ(d.ItemText(kPluginWidthItem), c.width);
                      EXPECT_EQ(d.ItemText(kPluginHSpaceItem), c.hspace);
                      EXPECT_EQ(Params(d), c.params);
                  },
                      false),
                  1);
    }
}

TEST_F(PluginDialog, AnUntouchedOkWritesThePageAsItWas) {
    for (const char* body : {kPlugin, kMovie, kApplet}) {
        SCOPED_TRACE(body);
        Open(body);
        // Taken from the writer after loading, so the comparison shows just what the dialog's OK
        // did.
        const std::string before = Written();
        EXPECT_EQ(Run(nullptr), 1);
        EXPECT_EQ(Written(), before);
    }
}

TEST_F(PluginDialog, EachEditIsOneUndoableStep) {
    const struct {
        const char* name;
        std::function<void(platform::Dialog&)> act;
        std::vector<std::string> written;  // pieces of the new tag
        std::vector<std::string> gone;     // pieces no longer there
    } cases[] = {
        {"the size", [](platform::Dialog& d) { EXPECT_TRUE(d.UserType(kPluginWidthItem, "120")); },
         {"WIDTH=\"120\"", "HEIGHT=\"50\"", "LOOP"}, {"WIDTH=\"100\""}},
        {"a relative location becomes a file URL",
         [](platform::Dialog& d) { EXPECT_TRUE(d.UserType(kPluginLocationItem, "b.mid")); },
         {"SRC=\"b.mid\""}, {"http://h/a.mid"}},
        {"a parameter's value", [](platform::Dialog& d) {
             // In this void lambda a failed ASSERT returns only to the hook, which still clicks
             // the button, so the dialog ends either way.
             ASSERT_NE(d.ItemGrid(kPluginParamsGridItem), nullptr);
             // The arguments are row, column and text: row 0 is AUTOSTART, column 0 holds the name
             // and column 1 the value.
             EXPECT_TRUE(d.ItemGrid(kPluginParamsGridItem)->UserEdit(0, 1, "false"));
         },
         {"AUTOSTART=\"false\"", "LOOP"}, {"AUTOSTART=\"true\""}},
        {"a parameter emptied of its name goes, a new one comes",
         [](platform::Dialog& d) {
             platform::GridWindow* grid = d.ItemGrid(kPluginParamsGridItem);
             ASSERT_NE(grid, nullptr);
             // Row 1 is LOOP, and an empty name drops it on OK. Row 2 is the first one behind the
             // two stored parameters, so typing there adds a new one.
             EXPECT_TRUE(grid->UserEdit(1, 0, ""));
             EXPECT_TRUE(grid->UserEdit(2, 0, "VOLUME"));
             EXPECT_TRUE(grid->UserEdit(2, 1, "50"));
         },
         {"AUTOSTART=\"true\"", "VOLUME=\"50\""}, {"LOOP"}},
        {"the name", [](platform::Dialog& d) { EXPECT_TRUE(d.UserType(kPluginNameItem, "tune")); },
         {"NAME=\"tune\""}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kPlugin);
        GiveBase();
        // Read after GiveBase, so the reference and the later results are written under the same
        // conditions.
        const std::string before = Written();
        ASSERT_EQ(Run(c.act), 1);
        const std::string after = Written();
        // A location typed relative is kept as a file URL and written
        // relative to the page again.
        for (const std::string& piece : c.written) EXPECT_NE(after.find(piece), std::string::npos) << piece << "\n" << after;
        // The old piece must be absent as well, or a second copy of the attribute beside the new
        // one would pass.
        for (const std::string& piece : c.gone) EXPECT_EQ(after.find(piece), std::string::npos) << piece;
        // These edits can be undone, unlike those in the dialogs of anchors, forms and raw tags,
        // which take Undo away.
        EXPECT_NE(UndoItem(), " (disabled)");
        // A single Undo must bring back the whole page, even for the case that edits three grid
        // cells.
        UndoCommand();
        EXPECT_EQ(Written(), before);
    }
}

TEST_F(PluginDialog, CancelChangesNothingAndAnAppletHasItsOwnHelp) {
    Open(kApplet);
    const std::string before = Written();
    std::vector<std::uint32_t> help;
    // The observer holds a reference to the local vector, so it has to be removed before the test
    // returns.
    platform::SetHelpObserver([&](std::uint32_t context) { help.push_back(context); });
    EXPECT_EQ(Run([](platform::Dialog& d) {
                  // Something is changed first, so that Cancel has an edit to throw away.
                  EXPECT_TRUE(d.UserType(kPluginWidthItem, "99"));
                  EXPECT_TRUE(d.UserKey("F1"));
              },
                  false),
              1);
    platform::SetHelpObserver(nullptr);
    EXPECT_EQ(Written(), before);
    // Comparing the whole vector also checks that F1 asked for help exactly once.
    EXPECT_EQ(help, std::vector<std::uint32_t>{kDialogHelpBase + kAppletHelpDialog});
}
