// Find, Replace and Replace All on a page with a caption, cells, a table in
// a cell and a text field: where each find lands, and Replace All's Undo
// and Redo compared by engine dumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/find_context.h"
#include "tests/support/notice_recorder.h"
#include "tests/views/page_fixture.h"
#include "toolbox/app_services.h"
#include "views/find_settings.h"
#include "views/replace_all_action.h"

namespace {

const char kPage[] =
    "<p>cat <b>Cat</b> dog</p>"
    "<table><caption>cat cap</caption><tr><td>a cat</td>"
    "<td><table><tr><td>inner cat</td></tr></table></td></tr></table>"
    "<form><input type=text value=\"field cat\"></form><p>last cat</p>";

struct FindReplaceTest : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(CreateFindSettings());
    }
    void TearDown() override {
        DeleteFindSettings();
        PageFixture::TearDown();
    }
    void Settings(const std::string& find, const char* replacement, bool matchCase = false, bool wrap = false) {
        cFindSettings& s = *GetFindSettings();
        ASSERT_TRUE(s.SetFindText(reinterpret_cast<const unsigned char*>(find.data()),
                                  static_cast<std::int32_t>(find.size())));
        ASSERT_TRUE(s.SetReplaceText(reinterpret_cast<const unsigned char*>(replacement),
                                     replacement ? static_cast<std::int32_t>(std::strlen(replacement)) : 0));
        s.matchCase = matchCase;
        s.wrapAround = wrap;
    }
    // Each find's context until one misses, at most limit.
    std::vector<std::string> Walk(bool backward, int limit) {
        std::vector<std::string> seen;
        for (int i = 0; i < limit; ++i) {
            const std::int32_t beeps = BeepCount();
            const bool found = view.FindNext(backward);
            EXPECT_EQ(BeepCount() - beeps, found ? 0 : 1);
            if (!found) break;
            seen.push_back(findcontext::Context(view));
        }
        return seen;
    }
    // Text, runs and paragraphs of the page engine and every engine nested
    // in it, depth first. (The written HTML is left out: after any edit and
    // its Undo near a form field the writer closes one more paragraph.)
    std::string Page() { return Engines(*view.Engine()); }
    static std::string Engines(cFlowEngine& engine) {
        const std::string dump = EngineDump(engine, false);
        std::string out = dump.substr(0, dump.find("<!DOCTYPE"));
        for (std::uint32_t at = 0; at < engine.Text().Length(); ++at) {
            auto* host = dynamic_cast<cFlowHostElement*>(engine.Runs().RunAt(at, false, nullptr));
            if (!host || engine.Runs().OffsetOfObject(host) != static_cast<std::int32_t>(at)) continue;
            for (std::int32_t i = 0; i < host->GetNestedEngineCount(); ++i)
                if (cFlowEngine* nested = host->GetNestedEngine(i))
                    out += "nested " + std::to_string(at) + "." + std::to_string(i) + "\n" + Engines(*nested);
        }
        return out;
    }
};

const std::vector<std::string> kForward = {
    "context page selection 0 3",
    "context page selection 4 7",
    "context 12.c selection 0 3",
    "context 12.0 selection 2 5",
    "context 12.1/0.0 selection 6 9",
    "context 14.0 selection 6 9",
    "context page selection 21 24",
};

TEST_F(FindReplaceTest, FindNextWalksThePageCellsCaptionsAndFieldsInOrder) {
    Load(kPage);
    Settings("cat", nullptr);
    Caret(0);
    EXPECT_EQ(Walk(false, 20), kForward);
    // At the end without wrap it beeped (checked in Walk) and the selection
    // stayed on the last occurrence.
    EXPECT_EQ(findcontext::Context(view), kForward.back());
}

TEST_F(FindReplaceTest, FindPreviousWalksBackAndWrapGoesRoundOnce) {
    Load(kPage);
    Settings("cat", nullptr);
    Caret(Engine().Text().Length());
    std::vector<std::string> back = Walk(true, 20);
    std::vector<std::string> expected(kForward.rbegin(), kForward.rend());
    EXPECT_EQ(back, expected);

    // With wrap on, from the last occurrence the next find is the first.
    GetFindSettings()->wrapAround = 1;
    Caret(Engine().Text().Length());
    ASSERT_TRUE(view.FindNext(false));
    EXPECT_EQ(findcontext::Context(view), kForward.front());
    ASSERT_TRUE(view.FindNext(true));
    EXPECT_EQ(findcontext::Context(view), kForward.back());
}

TEST_F(FindReplaceTest, MatchCaseAndNoFindText) {
    Load(kPage);
    Settings("Cat", nullptr, true);
    Caret(0);
    EXPECT_EQ(Walk(false, 20), std::vector<std::string>{"context page selection 4 7"});
    ASSERT_TRUE(GetFindSettings()->SetFindText(nullptr, 0));
    const std::int32_t beeps = BeepCount();
    EXPECT_FALSE(view.FindNext(false));
    EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(FindReplaceTest, ReplaceAndFindNextOnlyFindsUntilAnOccurrenceIsSelected) {
    Load("<p>one cat two cat</p>");
    Settings("cat", "dog");
    Select(0, 3);  // "one" is no occurrence
    view.ReplaceSelection(26843);
    EXPECT_EQ(EngineString(Engine()), "one cat two cat");
    EXPECT_EQ(findcontext::Context(view), "context page selection 4 7");
    view.ReplaceSelection(26843);
    EXPECT_EQ(EngineString(Engine()), "one dog two cat");
    EXPECT_EQ(findcontext::Context(view), "context page selection 12 15");
    // The dialog's Replace finds the next one first and replaces it.
    Caret(0);
    view.ReplaceSelection(26844);
    EXPECT_EQ(EngineString(Engine()), "one dog two dog");
}

TEST_F(FindReplaceTest, ReplaceAllIsOneUndoThatGivesBackCaseStylesAndOlderReplacements) {
    struct Case {
        const char* what;
        const char* replacement;
    };
    const Case cases[] = {
        {"by a word already in the page", "dog"},
        {"by a longer text holding the find text", "cats"},
        {"by nothing", nullptr},
    };
    for (const Case& c : cases) {
        Load(kPage);
        Settings("cat", c.replacement);
        Caret(0);
        const std::string before = Page();
        ASSERT_NE(before.find("text inner cat"), std::string::npos);
        ASSERT_NE(before.find("text field cat"), std::string::npos);
        view.ReplaceAll();
        const std::string after = Page();
        ASSERT_NE(after, before) << c.what;
        auto* action = dynamic_cast<cReplaceAllAction*>(frame.GetLastAction());
        ASSERT_NE(action, nullptr) << c.what;
        EXPECT_EQ(action->Log().Count(), 7u) << c.what;
        for (int round = 0; round < 2; ++round) {
            UndoCommand();
            EXPECT_EQ(Page(), before) << c.what << ", undo " << round;
            UndoCommand();
            EXPECT_EQ(Page(), after) << c.what << ", redo " << round;
        }
    }
}

TEST_F(FindReplaceTest, ReplaceAllOfALongerTextReplacesEachOccurrenceOnce) {
    Load("<p>cat cat</p><table><tr><td>cat</td></tr></table>");
    Settings("cat", "cats");
    view.ReplaceAll();
    EXPECT_EQ(EngineString(*view.Engine()).substr(0, 9), "cats cats");
    EXPECT_NE(WrittenBody(*view.Engine()).find(">cats<"), std::string::npos);
}

TEST_F(FindReplaceTest, ReplaceAllWithoutAnOccurrenceBeepsAndLeavesUndoDisabled) {
    Load(kPage);
    Settings("zebra", "dog");
    const std::int32_t beeps = BeepCount();
    const std::string before = Page();
    view.ReplaceAll();
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(Page(), before);
    EXPECT_NE(UndoItem().find("(disabled)"), std::string::npos) << UndoItem();
}

TEST_F(FindReplaceTest, UndoOfAReplaceAllWhosePlacesChangedFailsAndChangesNothing) {
    platform::ScopedNoticeRecorder notices;
    Load("<p>cat and cat</p>");
    Settings("cat", "dog");
    view.ReplaceAll();
    ASSERT_EQ(EngineString(*view.Engine()), "dog and dog");
    // A change behind the action's back: the second replacement is gone.
    ASSERT_EQ(view.Engine()->Replace(cTextRange(8, 11), cInsertSpec()), kNoErr);
    const std::string changed = Page();
    UndoCommand();
    EXPECT_EQ(Page(), changed);
    EXPECT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(frame.GetLastAction(), nullptr);
}

TEST(FindSettingsTest, TextsDropControlBytesButTabAndStopAt255) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"plain", "plain"},
        {std::string("a\x01" "b\tc\x1F" "d\r\n", 9), "ab\tcd"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {"", ""},
    };
    cFindSettings settings;
    for (const Case& c : cases) {
        ASSERT_TRUE(settings.SetFindText(reinterpret_cast<const unsigned char*>(c.in.data()),
                                         static_cast<std::int32_t>(c.in.size())));
        const unsigned char* t = settings.FindText();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 1), t[0]), c.out);
    }
}

}  // namespace
