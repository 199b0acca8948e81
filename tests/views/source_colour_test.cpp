// Source colouring: the runs after an edit, as one style digit per byte
// (0 text, 1 tag, 2 comment, 3 attribute name, 4 attribute value), and
// every edit's colours the same as colouring the whole new text afresh.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/flow_engine.h"
#include "engine/paragraph_tree.h"
#include "engine/text_style.h"
#include "views/source_flow_engine.h"
#include "views/source_styles.h"

namespace {

// Colours HTML source in a real engine and reads the result back as a string of style digits. Text
// goes in through Replace, both when an engine is filled and when a test edits it, so each test
// exercises the colouring done during an edit. ExpectSound then fills a second engine with the
// resulting text and demands equal digits, which catches stale colours beside the edit. The styles
// are shared by all engines: SetUp creates them before any engine is built, and the engines, local
// to the tests, are gone before TearDown deletes them.
constexpr std::uint8_t kSourceEngineOptions = 0x33;

class SourceColour : public ::testing::Test {
protected:
    void SetUp() override { CreateSourceStyles(); }
    void TearDown() override { DeleteSourceStyles(); }

    static std::unique_ptr<cSourceFlowEngine> Engine(const std::string& text) {
        auto engine = std::make_unique<cSourceFlowEngine>(nullptr, kSourceEngineOptions, kBlockNormal);
        Replace(*engine, 0, 0, text);
        return engine;
    }
    static void Replace(cFlowEngine& engine, std::uint32_t start, std::uint32_t end, const std::string& text) {
        cDataRef bytes;
        bytes.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
        // A fatal assertion in a helper returns from the helper only. The calling test carries on
        // with the unedited text, so later mismatches may just follow from this failure.
        ASSERT_EQ(engine.Replace(cTextRange(start, end), cInsertSpec(bytes, nullptr, nullptr)), kNoErr);
    }
    static std::string Text(const cFlowEngine& engine) {
        return std::string(reinterpret_cast<const char*>(engine.Text().Bytes()), engine.Text().Length());
    }
    // One digit per byte; "?" where a run holds no source style.
    static std::string Styles(const cFlowEngine& engine) {
        std::string out;
        const cRunTable& runs = engine.Runs();
        for (std::int32_t k = 0; k < runs.Count(); ++k) {
            const int style = SourceStyleIndex(runs.ObjectAt(k));
            // A run adds its digit once per byte, so the string lines up with the text offsets. A
            // single character is enough because the styles number 0 to 4.
            out.append(runs.EntryLength(k), style < 0 ? '?' : static_cast<char>('0' + style));
        }
        return out;
    }
    static void ExpectSound(const cFlowEngine& engine, const std::string& label) {
        const char* why = nullptr;
        EXPECT_TRUE(CheckInvariants(engine, true, &why)) << label << ": " << (why ? why : "");
        EXPECT_EQ(Styles(engine), Styles(*Engine(Text(engine)))) << label << " differs from a fresh colouring of\n"
                                                                  << Text(engine);
    }
};

TEST_F(SourceColour, EditsGiveTheirRuns) {
    struct Case {
        const char* what;
        const char* text;
        std::uint32_t start, end;  // the range replaced
        const char* insert;
        const char* styles;  // of the text after the edit
    };
    // A name's digit also covers the blank before it and the = after it: in <td nowrap width=5>
    // the 14 bytes from the blank after td up to the = are all 3, the 5 is 4 and the closing > is
    // 1. Typing --> at 7 ends the comment after 10 bytes, so the 7 bytes of the old tail turn to 0
    // before the tag. The opening dashes of a comment can't also close it, so <!--> leaves it open
    // to the end of the text.
    const Case cases[] = {
        {"a whole text", "<b>x</b> <!-- c --> y", 0, 0, "", "111011110222222222200"},
        {"typing inside a comment", "<!-- ab --><i>", 6, 6, "x", "222222222222111"},
        {"typing --> inside a comment ends it", "<!-- ab cd --><i>x", 7, 7, "-->",
         "222222222200000001110"},
        {"an unterminated comment runs to the end", "<b>x</b> y", 3, 3, "<!--", "11122222222222"},
        {"a valueless attribute before a valued one", "", 0, 0, "<td nowrap width=5>x",
         "111" "33333333333333" "41" "0"},
        {"a > inside a quoted value ends the tag", "", 0, 0, "<a title=\"a>b\" href=x>y</a>",
         "113333333441" "00000000000" "1111"},
        {"<!-- then --> is a whole comment", "", 0, 0, "<!---->x<b>", "22222220111"},
        {"<!-- then > is not", "", 0, 0, "<!-->x<b>", "222222222"},
        {"deleting a tag's <", "a <b> c", 2, 3, "", "000000"},
        {"an = gives a valueless attribute its value", "<td nowrap>", 10, 10, "=1", "1113333333341"},
        {"a < typed before a tag takes it in", "a b <i>x", 1, 1, "<", "011133310"},
        {"deleting a comment's --> opens it to the end", "<!-- a --> <b>", 7, 10, "", "22222222222"},
        {"names and values across line ends", "", 0, 0, "<a\x18href=x>", "113333334" "1"},
        {"a tag not closed at the end", "x", 1, 1, "<a href", "01133333"},
        {"a comment typed between two tags", "<b></b>", 3, 3, "<!---->", "11122222221111"},
        {"removing everything", "<b>x</b>", 0, 8, "", ""},
    };
    for (const Case& c : cases) {
        auto engine = Engine(c.text);
        Replace(*engine, c.start, c.end, c.insert);
        EXPECT_EQ(Styles(*engine), c.styles) << c.what << ": " << Text(*engine);
        ExpectSound(*engine, c.what);
    }
}

// Every single-character edit anywhere in a page of every kind of token
// colours as the whole new text would.
TEST_F(SourceColour, OneCharacterEditsAgreeWithAFreshColouring) {
    // The page mixes quoted and bare values, a > inside quotes, a tag inside a comment and both
    // short comment forms, so a single byte can open, close or merge tokens far from where it is
    // typed.
    const std::string page =
        "<html><!-- top --><body bgcolor=\"#FFFFFF\" text=red>\x18"
        "<td nowrap width=5>a &amp; b</td><!-- <b>old</b> -->x\x18"
        "<a href=\"x y.htm\" title=\"a>b\">link</a><!----><!--> c -->end";
    const char typed[] = {'<', '>', '-', '!', '=', '"', 'x', ' '};
    // The end position is included so that typing after the last byte is tried too; deletion needs
    // a byte at the position and stops one earlier. Each edit gets a new engine, so one wrong
    // colouring can't carry over into the next.
    for (std::uint32_t at = 0; at <= page.size(); ++at) {
        for (char c : typed) {
            auto engine = Engine(page);
            Replace(*engine, at, at, std::string(1, c));
            ExpectSound(*engine, "typed " + std::string(1, c) + " at " + std::to_string(at));
        }
        if (at < page.size()) {
            auto engine = Engine(page);
            Replace(*engine, at, at + 1, "");
            ExpectSound(*engine, "deleted at " + std::to_string(at));
        }
    }
}

// The pass stays near the edit: from the tag before the change to the
// first point after it where old and new colours agree.
TEST_F(SourceColour, TheStretchWidensToTheTokensAroundIt) {
    struct Case {
        const char* what;
        std::uint32_t start, end;
        std::uint32_t from, to;
    };
    //                       0         1         2         3         4
    //                       0123456789012345678901234567890123456789012345
    const std::string text = "ab <font size=3 color=red>cd<!-- e f -->gh<i>";
    // The value 3 at 14 lies in the tag that spans 3 to 26, so the stretch takes in the whole tag;
    // the comment likewise gives 28 to 40. Just after a tag, at 26, the stretch doesn't reach back
    // into it. An empty range still grows by one byte, as 1, 1 becomes 1, 2.
    const Case cases[] = {
        {"in plain text", 1, 1, 1, 2},
        {"in an attribute value", 14, 15, 3, 26},
        {"in a comment", 33, 34, 28, 40},
        {"right after a tag", 26, 26, 26, 27},
        {"at the text start", 0, 1, 0, 2},
    };
    auto engine = Engine(text);
    const std::string before = Styles(*engine);
    for (const Case& c : cases) {
        // The call widens the range in place, so it works on copies and the table keeps its
        // values. No text changes here, hence the digits must equal those taken before the loop,
        // and one engine can serve all the cases.
        std::uint32_t start = c.start, end = c.end;
        ASSERT_TRUE(RecolorStretch(*engine, &start, &end)) << c.what;
        EXPECT_EQ(start, c.from) << c.what;
        EXPECT_EQ(end, c.to) << c.what;
        EXPECT_EQ(Styles(*engine), before) << c.what;
    }
}

// Loading suspends the lines, and nothing is drawn: the colours still follow.
TEST_F(SourceColour, ColoursFollowEditsMadeWithoutDrawing) {
    auto engine = Engine("<b>x</b>");
    engine->Lines().Suspend();
    engine->View()->SuspendUpdates();
    Replace(*engine, 3, 3, "<!-- y -->");
    engine->View()->ResumeUpdates();
    engine->Lines().Resume();
    // Read only after both resumes: the inserted comment must have its ten 2s by now, with the x
    // and the closing tag after it unchanged.
    EXPECT_EQ(Styles(*engine), "111" "2222222222" "0" "1111");
    EXPECT_FALSE(engine->SourceView()->RecolourPending());
}

TEST_F(SourceColour, NewColoursReachEverySourceText) {
    auto first = Engine("<!-- a -->");
    auto second = Engine("x<!-- b -->");
    // Indexed by style digit, so entry 2 is the comment colour that both engines, built before the
    // change, must show at their last byte.
    cRgbColor colors[kSourceStyleCount] = {
        cRgbColor::From8(0, 0, 0),     cRgbColor::From8(0, 0, 255), cRgbColor::From8(0, 200, 0),
        cRgbColor::From8(102, 0, 102), cRgbColor::From8(0, 136, 0),
    };
    SetSourceStyleColors(colors);
    for (const cFlowEngine* engine : {first.get(), second.get()}) {
        const cTextStyle* style = engine->Runs().StyleAt(engine->Text().Length() - 1, true);
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->Color(), cRgbColor::From8(0, 200, 0));
    }
    // Equal colours leave the kinds apart.
    colors[1] = colors[0];
    SetSourceStyleColors(colors);
    auto third = Engine("a<b>c");
    EXPECT_EQ(Styles(*third), "01110");
    ExpectSound(*third, "equal colours");
}

}  // namespace
