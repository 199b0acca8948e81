// Form fields edited in place: option entries that stay with their lines,
// fields that fit their text, and resizing in characters and rows.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "elements/form_fields.h"
#include "elements/frame_set.h"
#include "elements/tag_holders.h"
#include "engine/engine_globals.h"
#include "engine/flow_engine.h"
#include "engine/track_context.h"
#include "toolbox/input.h"
#include "html/entities.h"
#include "html/html_reader.h"
#include "platform/input_state.h"
#include "toolbox/attr_list.h"
#include "toolbox/memory.h"
#include "toolbox/font_set.h"
#include "toolbox/pstring.h"
#include "../support/html_page.h"
#include "../support/memory_port.h"
#include "../support/test_fonts.h"

namespace {

// The entity table is loaded for the whole program (reader_test.cpp).
struct FormPage {
    // Reads the page, then lays out its lines, then the lines of each text field's own engine. The
    // steps run in that order and stop at the first failure, which stays in result for the test to
    // check. A field takes one position in the page's text, so the loop over positions meets them
    // all.
    explicit FormPage(const std::string& html) {
        result = ReadHtmlPage(html, "form.htm", engine);
        if (result == kNoErr) result = engine.Lines().RecalcAll();
        // As the page view lays out its fields once the page is read.
        for (std::uint32_t i = 0; result == kNoErr && i < engine.Text().Length(); ++i)
            if (auto* field = Field<cTextFieldElement>(i)) result = field->ValueEngine()->Lines().RecalcAll();
    }
    // Null when the run at that position holds no T. The pages here begin with their fields, so
    // position 0 is the first field and 1 the second.
    template <class T> T* Field(std::uint32_t at) {
        return dynamic_cast<T*>(engine.Runs().RunAt(at, false, nullptr));
    }
    cFlowEngine engine{nullptr, 0, nullptr, kBlockNormal};
    ResultCode result = kNoErr;
};

// Entries are joined by |, a selected one has * after its text, and = leads its value. In
// "A=a||B*=b" the middle option has neither text nor value, and B is selected.
std::string Options(const cSelectElement& select) { return SelectOptions(select); }

// Goes through Key as typing does, so the edit reaches the field's option entries too. Text
// replaces the range. Empty text sends a backspace, which deletes the range or, if that is empty,
// the character before it: at 2, 2 in "A\rB" it removes the line end and joins B to A.
void Type(cFlowEngine& engine, std::uint32_t start, std::uint32_t end, const std::string& text) {
    engine.SetSelection(cTextRange(start, end));
    const unsigned char backspace = 8;
    if (text.empty())
        engine.Key(&backspace, 0);
    else
        engine.Key(reinterpret_cast<const unsigned char*>(text.data()),
                   static_cast<std::int32_t>(text.size()));
}

// Fields measured as on screen: the test font, the default font set and a
// port to measure with.
class FormFields : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        static_cast<void>(fontSets_.Add(new cFontSet(kDefaultFaceId)));
        // The global points into this fixture, so TearDown has to clear it before the table is
        // destroyed.
        gFontSetTable = &fontSets_;
        // Made last, over the port in memory_, so that measuring and drawing use that port; Pixel
        // then reads back what was drawn.
        saver_ = std::make_unique<cPortSaver>(&memory_.port);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the port first, then the font sets, then the base
        // class.
        saver_.reset();
        gFontSetTable = nullptr;
        GraphicsTest::TearDown();
    }

    std::uint32_t Pixel(int x, int y) const { return memory_.Pixel(x, y); }

  private:
    platform::ScopedTestFonts testFonts_;
    cFontSetTable fontSets_;
    MemoryPort memory_{300, 200};
    std::unique_ptr<cPortSaver> saver_;
};

// A point on option i's line: in the mark strip, or on its text.
cShortPoint OptionPoint(const cSelectElement& select, std::int32_t i, bool strip) {
    // Takes the line's rectangle from the field's own view and turns it into port coordinates, so
    // the field must be placed before this is called. The point is halfway down the line, and
    // either 7 pixels in from the right edge, which is in the strip, or 8 in from the left, on the
    // text.
    const cLineHeightTable& metrics = select.ValueEngine()->View()->Metrics();
    cLongRect line{};
    std::int32_t ascent = 0;
    metrics.GetLineRect(i, false, &line, &ascent);
    cShortRect port;
    metrics.DocumentRectToPort(line, &port);
    const cShortRect& b = select.GetBounds();
    // cShortPoint takes the vertical coordinate first.
    return {static_cast<std::int16_t>((port.top + port.bottom) / 2),
            static_cast<std::int16_t>(strip ? b.right - 2 - 5 : b.left + 8)};
}

} // namespace

// Each line of the field's text is one option, and its value and selection must move with it as
// lines come and go. Typing "X\r" at 2 gives "A\rX\rB\rC": X is a new line with no value, and B
// takes its entry down to the third line. A line end typed at 1 leaves A's entry with A, and the
// empty line after it gets a blank one.
TEST_F(FormFields, OptionEntriesFollowTheirLines) {
    // Option texts "A\rB\rC": A at 0, B at 2, C at 4.
    struct Case {
        std::uint32_t start, end;
        const char* typed; // empty: the range deleted (backspace)
        const char* options;
    } const cases[] = {
        {2, 4, "", "A=a|C=c"},               // B's line with its end: B's entry goes
        {1, 3, "", "A=a|C=c"},               // A's end and B: the same
        {2, 2, "", "AB=a|C=c"},              // B joined to A: the upper line's entry
        {1, 1, "\r", "A=a||B*=b|C=c"},       // a new line after A has none
        {2, 2, "X\r", "A=a|X|B*=b|C=c"},     // a new line before B
        {0, 0, "1\r2\r", "1|2|A=a|B*=b|C=c"}, // lines before the first
        {2, 3, "Z", "A=a|Z*=b|C=c"},         // B's text replaced: B's entry stays
        {4, 4, "Q", "A=a|B*=b|QC=c"},        // typed at a line's start
        {3, 5, "", "A=a|B*=b"},              // the last line gone with its selection
        {0, 5, "", ""},                      // everything gone
    };
    for (const Case& c : cases) {
        // A new page for each case, as the ranges are positions in the untouched text.
        FormPage page("<SELECT><OPTION VALUE=a>A<OPTION VALUE=b SELECTED>B"
                      "<OPTION VALUE=c>C</SELECT>");
        ASSERT_EQ(page.result, kNoErr);
        auto* select = page.Field<cSelectElement>(0);
        ASSERT_NE(select, nullptr);
        ASSERT_EQ(Options(*select), "A=a|B*=b|C=c");
        select->SetSelected(true, true, nullptr); // as the page selects a field to edit it
        Type(*select->ValueEngine(), c.start, c.end, c.typed);
        // When two lines are joined the lower entry is lost with its value and selection, which is
        // why no * is left after the join. Deleting everything leaves no option at all, although
        // an empty text still has a line to type on.
        EXPECT_EQ(Options(*select), c.options) << c.start << "-" << c.end << " '" << c.typed << "'";
    }
}

// Two edits in a row, the second given in positions that the first has moved. B and C start as
// options 1 and 2, go to 2 and 3 with the new line, and return to 1 and 2 when A is deleted.
TEST_F(FormFields, SelectionFollowsAfterSeveralEdits) {
    FormPage page("<SELECT MULTIPLE SIZE=4><OPTION VALUE=a>A<OPTION VALUE=b SELECTED>B"
                  "<OPTION VALUE=c SELECTED>C</SELECT>");
    auto* select = page.Field<cSelectElement>(0);
    ASSERT_NE(select, nullptr);
    select->SetSelected(true, true, nullptr);
    cFlowEngine& value = *select->ValueEngine();
    Type(value, 0, 0, "new\r");  // "new\rA\rB\rC"
    Type(value, 4, 6, "");       // A and its end: "new\rB\rC"
    EXPECT_EQ(Options(*select), "new|B*=b|C*=c");
    // GetSelected takes a rank among the selected options and gives the option's index: the first
    // selected is option 1, the second option 2.
    EXPECT_EQ(select->GetSelected(0), 1);
    EXPECT_EQ(select->GetSelected(1), 2);
}

TEST_F(FormFields, FieldsFitTheirText) {
    FormPage page("<INPUT TYPE=submit VALUE=Go><INPUT NAME=q SIZE=10 VALUE=x>");
    ASSERT_EQ(page.result, kNoErr);
    auto* button = page.Field<cButtonElement>(0);
    auto* input = page.Field<cInputElement>(1);
    ASSERT_TRUE(button && input);
    std::int32_t h0 = 0, w0 = 0, h1 = 0, w1 = 0;
    // GetContentSize gives the height first, then the width.
    button->GetContentSize(&h0, &w0);
    // Ten characters after the two of "Go" make twelve, which is the range the next edit replaces
    // with a single G.
    Type(*button->ValueEngine(), 2, 2, " and go on");
    button->GetContentSize(&h1, &w1);
    EXPECT_GT(w1, w0) << "a button grows with its caption";
    EXPECT_EQ(h1, h0);
    std::int32_t h2 = 0, w2 = 0;
    Type(*button->ValueEngine(), 0, 12, "G");
    button->GetContentSize(&h2, &w2);
    EXPECT_LT(w2, w1) << "and shrinks with it";

    input->GetContentSize(&h0, &w0);
    // Forty letters in a field of SIZE 10: the text may outgrow the field, but the box must not
    // move.
    Type(*input->ValueEngine(), 1, 1, std::string(40, 'y'));
    input->GetContentSize(&h1, &w1);
    EXPECT_EQ(w1, w0) << "a text input keeps its SIZE";
    EXPECT_EQ(h1, h0);
}

// Dragging a field's edge changes its SIZE or ROWS by whole cells. ResizeBy is given pixels and
// returns whether anything changed.
TEST_F(FormFields, ResizingInCharactersAndRows) {
    FormPage page("<INPUT SIZE=10><TEXTAREA ROWS=3 COLS=20></TEXTAREA>");
    ASSERT_EQ(page.result, kNoErr);
    auto* input = page.Field<cInputElement>(0);
    auto* area = page.Field<cTextAreaElement>(1);
    ASSERT_TRUE(input && area);
    std::int32_t line = 0, character = 0;
    // The cell of the input is used for the text area as well, so both are expected to measure
    // characters and lines alike.
    input->GetCharCell(&line, &character);
    struct Case {
        std::int32_t dh, dv; // in eighths of a character and a line
        std::int32_t size, rows;
        bool taken;
    } const cases[] = {
        {0, 0, 10, 3, false},
        {8 * 3, 0, 13, 3, true},    // three characters wider
        {8 + 4, 0, 11, 3, true},    // one and a half: one whole character
        {-8 * 30, 0, 1, 3, true},   // never below one character
        {0, 8 + 4, 10, 4, true},    // one and a half lines: one row
        {0, -8 * 9, 10, 1, true},   // never below one row
        {-8 * 2, 8 * 2, 8, 5, true},
    };
    for (const Case& c : cases) {
        // Puts both fields back to 10 characters, and the area to 3 rows, so that no case starts
        // from the result of the one before.
        input->ApplySize(10);
        area->ApplySize(20);
        area->SetRows(3);
        area->ApplySize(10);
        // Eighths of a cell turned into pixels. 12 eighths is one and a half characters, of which
        // one counts, so 10 becomes 11; 30 characters less would go below zero and stops at 1.
        const bool inputTaken = input->ResizeBy(nullptr, c.dh * character / 8, c.dv * line / 8);
        const bool areaTaken = area->ResizeBy(nullptr, c.dh * character / 8, c.dv * line / 8);
        EXPECT_EQ(input->Size(), c.size) << c.dh << " " << c.dv;
        // A vertical drag of the input reports no change, even in the cases where the text area
        // gains or loses rows.
        EXPECT_EQ(inputTaken, c.dh != 0) << "a text input is resized across only";
        EXPECT_EQ(area->Size(), c.size) << c.dh << " " << c.dv;
        EXPECT_EQ(area->Rows(), c.rows) << c.dh << " " << c.dv;
        EXPECT_EQ(areaTaken, c.taken) << c.dh << " " << c.dv;
    }
    // The smallest an input can be dragged to: as high as it is, one
    // character wide; a text area at least one row high.
    cShortRect bounds{10, 20, 40, 200}, smallest{};
    input->GetMinimumRect(nullptr, &bounds, &smallest);
    EXPECT_EQ(smallest.bottom, bounds.bottom);
    // One character and 2 pixels on either side of it.
    EXPECT_EQ(smallest.right - smallest.left, 2 + 2 + character);
    area->GetMinimumRect(nullptr, &bounds, &smallest);
    // One line and 3 pixels more.
    EXPECT_EQ(smallest.bottom - smallest.top, 3 + 0 + line);
}

// One table for both ways of clicking a list. In the page the strip toggles: pressing it on the
// selected B of a single-choice list leaves nothing selected, and a multiple list keeps its other
// choices. In preview a plain click selects that option alone, and shift adds or removes one. A
// click that leaves the selection as it was reports no change and leaves no record.
TEST_F(FormFields, MarkStripAndPreviewClicks) {
    struct Case {
        const char* html;
        bool preview;
        std::int32_t option;
        bool strip, shift;
        const char* options;
        bool changed;
    } const cases[] = {
        // In the page: the strip of a single-choice list moves the choice.
        {"<SELECT SIZE=3><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>", false, 2, true, false, "A|B|C*", true},
        {"<SELECT SIZE=3><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>", false, 1, true, false, "A|B|C", true},
        {"<SELECT SIZE=3 MULTIPLE><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>", false, 0, true, false, "A*|B*|C", true},
        // A press on an option's text edits it: the selection stays.
        {"<SELECT SIZE=3><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>", false, 2, false, false, "A|B*|C", false},
        {"<SELECT><OPTION>A<OPTION>B<OPTION>C</SELECT>", false, 2, true, false, "A|B|C*", true},
        {"<SELECT><OPTION>A<OPTION>B<OPTION>C</SELECT>", false, 0, true, false, "A*|B|C", true},
        // In preview a list selects as a browser's does; a pop-up changes nothing.
        {"<SELECT SIZE=3><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>", true, 0, false, false, "A*|B|C", true},
        {"<SELECT SIZE=3 MULTIPLE><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>", true, 2, false, true, "A|B*|C*", true},
        {"<SELECT SIZE=3 MULTIPLE><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>", true, 1, false, true, "A|B|C", true},
        {"<SELECT SIZE=3 MULTIPLE><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>", true, 1, false, false, "A|B*|C", false},
        {"<SELECT><OPTION>A<OPTION>B<OPTION>C</SELECT>", true, 1, false, false, "A|B|C", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.html) + " option " + std::to_string(c.option));
        FormPage page(c.html);
        auto* select = page.Field<cSelectElement>(0);
        ASSERT_NE(select, nullptr);
        const std::string before = Options(*select);
        SetPreviewMode(c.preview);
        // Selecting the field opens it for editing, so a pop-up has its third option in reach of
        // the click.
        if (!c.preview) select->SetSelected(true, false, nullptr);
        // Placed after selecting, because selecting can change the height of the field, and
        // OptionPoint works from the bounds.
        select->PlaceAt(10, 10, 0, 0, nullptr);
        cTrackContext context([](FourCC) { return false; });
        std::uint32_t result = 0;
        // A press on the text is the text field's, which leaves it to the page.
        EXPECT_EQ(select->Click(OptionPoint(*select, c.option, c.strip), c.shift ? kShiftKey : 0, 1,
                                &context, &result),
                  c.strip || c.preview);
        // Not every press starts tracking; one that did has to be finished before its outcome is
        // read.
        if (context.IsTracking()) context.Finish();
        EXPECT_EQ(Options(*select), c.options);
        EXPECT_EQ(result, c.changed ? kClickFieldChanged : 0u);
        // The record the click left undoes it.
        std::unique_ptr<cChangeRecord> undo = context.TakeResult();
        // TakeResult hands the record to the test. It has to exist exactly when the selection
        // changed, or undo would offer an empty step or miss a real one.
        EXPECT_EQ(undo != nullptr, c.changed);
        if (undo) {
            ASSERT_EQ(select->ApplyChange(*undo), kNoErr);
            EXPECT_EQ(Options(*select), before);
        }
        // The preview mode is global and would carry over into the next case and the tests after
        // it.
        SetPreviewMode(false);
    }
}

// While selected in the page, a list grows to one line for each option. With 3 options and SIZE=2
// that is 3 - 2, one line more than when closed.
TEST_F(FormFields, SelectedPopUpShowsEveryOption) {
    FormPage page("<SELECT><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT><SELECT SIZE=2>"
                  "<OPTION>A<OPTION>B<OPTION>C</SELECT>");
    for (std::uint32_t at : {0u, 1u}) {
        auto* select = page.Field<cSelectElement>(at);
        ASSERT_NE(select, nullptr);
        std::int32_t line = 0, character = 0;
        select->GetCharCell(&line, &character);
        std::int32_t closed = 0, open = 0, width = 0;
        select->GetContentSize(&closed, &width);
        select->SetSelected(true, false, nullptr);
        select->GetContentSize(&open, &width);
        EXPECT_EQ(open - closed, (3 - select->Size()) * line) << at;
        // The field is still selected here, so the height goes back because of the mode alone.
        SetPreviewMode(true);
        select->GetContentSize(&open, &width);
        EXPECT_EQ(open, closed) << "not in preview";
        SetPreviewMode(false);
        // Deselected with preview already off, so that this closing is due to the selection and
        // not to the mode.
        select->SetSelected(false, false, nullptr);
        select->GetContentSize(&open, &width);
        EXPECT_EQ(open, closed) << "closed again";
    }
}

// The same list drawn twice into the memory port: first as it stands, with the chosen option
// inverted, then selected for editing, with a mark in the strip in place of the inversion.
TEST_F(FormFields, AListShowsItsSelectionInvertedAndMarkedWhenSelected) {
    FormPage page("<SELECT SIZE=3><OPTION>A<OPTION SELECTED>B<OPTION>C</SELECT>");
    auto* select = page.Field<cSelectElement>(0);
    ASSERT_NE(select, nullptr);
    select->PlaceAt(10, 10, 0, 0, nullptr);
    const cShortRect& b = select->GetBounds();
    // A point of the band right of the text, on lines 0 and 1.
    const std::int32_t x = b.right - 2 - 15 - 3;
    const std::int32_t y0 = OptionPoint(*select, 0, false).v;
    const std::int32_t y1 = OptionPoint(*select, 1, false).v;
    const std::int32_t markX = b.right - 2 - 8;
    select->DrawContent(nullptr, 0);
    EXPECT_EQ(Pixel(x, y0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(x, y1), 0x000000u) << "the selected option inverted";
    // The inversion covers the line at x but must not reach the strip, so this pixel stays unlike
    // the band beside it.
    EXPECT_NE(Pixel(markX, y1), 0x000000u) << "no mark while not selected";

    select->SetSelected(true, false, nullptr);
    select->PlaceAt(10, 10, 0, 0, nullptr);
    select->DrawContent(nullptr, 0);
    EXPECT_EQ(Pixel(x, y1), 0xFFFFFFu) << "selected for editing: not inverted";
    bool marked = false;
    // Looks for one black pixel in a block 13 wide and 9 high, so the check does not depend on the
    // shape of the mark.
    for (std::int32_t dy = -4; dy <= 4; ++dy)
        for (std::int32_t dx = -6; dx <= 6; ++dx)
            marked = marked || Pixel(markX + dx, y1 + dy) == 0x000000u;
    EXPECT_TRUE(marked) << "but marked at the right";
}

// Plays a full press: button down on the box, a step of tracking, then the release. Only a single
// click without control or alt, released inside, takes effect. A check box flips, while a radio
// button that is already set stays set and still reports kClickRadioSet, so that the rest of its
// group is cleared.
TEST_F(FormFields, CheckBoxAndRadioPresses) {
    struct Case {
        bool radio, checked;
        std::int32_t clicks;
        std::uint16_t modifiers;
        bool releaseInside;
        bool after;
        std::uint32_t result;
    } const cases[] = {
        {false, false, 1, 0, true, true, kClickFieldChanged},
        {false, true, 1, 0, true, false, kClickFieldChanged},
        {false, false, 1, 0, false, false, 0},          // released outside
        {false, false, 2, 0, true, false, 0},           // a double click
        {false, false, 1, kControlKey, true, false, 0}, // control and alt leave it
        {false, false, 1, kAltKey, true, false, 0},
        {true, false, 1, 0, true, true, kClickRadioSet},
        {true, true, 1, 0, true, true, kClickRadioSet}, // stays set, others still cleared
        {true, false, 1, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        cInputAttrs attrs(nullptr, false);
        attrs.fieldType = c.radio ? kFieldRadio : kFieldCheckbox;
        attrs.checked = c.checked ? 1 : 0;
        cCheckElement check;
        ASSERT_EQ(check.SetFromAttrs(attrs), kNoErr);
        check.PlaceAt(10, 10, 20, 0, nullptr);
        const cShortRect b = check.GetBounds();
        const cShortPoint press{static_cast<std::int16_t>(b.top + 5), static_cast<std::int16_t>(b.left + 5)};
        // The mouse takes the horizontal coordinate first, the reverse of cShortPoint. It must be
        // on the field and the button down before Click, as tracking follows the mouse from there.
        platform::SetMousePosition(press.h, press.v);
        platform::SetMouseButtons(true, false);
        cTrackContext context([](FourCC) { return false; });
        // The outcome depends on where the button is released, after Click has returned, so this
        // variable has to live until Finish.
        std::uint32_t result = 0;
        check.Click(press, c.modifiers, c.clicks, &context, &result);
        if (context.IsTracking()) {
            // 20 pixels beyond the corner. The step after it lets the tracking see the mouse
            // outside before the button goes up.
            if (!c.releaseInside) platform::SetMousePosition(b.right + 20, b.bottom + 20);
            context.Step(false);
            platform::SetMouseButtons(false, false);
            context.Finish();
        }
        // Again for the presses that never started tracking, so the button is not left down for
        // the next case.
        platform::SetMouseButtons(false, false);
        EXPECT_EQ(check.IsChecked(), c.after);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(FormFields, TextAreaBarsFollowTheirText) {
    FormPage page("<TEXTAREA ROWS=2 COLS=10>one</TEXTAREA>");
    auto* area = page.Field<cTextAreaElement>(0);
    ASSERT_NE(area, nullptr);
    area->PlaceAt(10, 10, 0, 0, nullptr);
    cFieldScrollBars& bars = area->ScrollBars();
    using Bars = cFieldScrollBars;
    EXPECT_EQ(bars.Maximum(Bars::kVertical), 0) << "text that fits: both bars disabled";
    EXPECT_EQ(bars.Maximum(Bars::kHorizontal), 0);
    std::int32_t line = 0, character = 0;
    area->GetCharCell(&line, &character);
    // Typed after "one", this makes five lines in a field of two rows, so three lines do not fit
    // and the caret ends on the last.
    Type(*area->ValueEngine(), 3, 3, "\r2\r3\r4\r5");
    EXPECT_EQ(bars.Maximum(Bars::kVertical), 3 * line) << "the overflow in pixels";
    EXPECT_EQ(bars.Position(Bars::kVertical), 3 * line) << "scrolled to show the caret";

    // The steps build on one another, each position being the start of the next. The thumb value
    // counts for kThumbPosition alone.
    struct Step {
        std::int32_t code;
        std::int32_t thumb;
        std::int32_t position; // after it
    } const steps[] = {
        {Bars::kThumbPosition, 0, 0},
        {Bars::kLineUp, 0, 0},                    // nothing above
        {Bars::kLineDown, 0, 16},                 // a line is 16 pixels
        {Bars::kPageDown, 0, std::min(3 * line, 16 + 2 * line + 3)},
        {Bars::kPageDown, 0, 3 * line},           // never past the end
        {Bars::kThumbPosition, 5, 5},
        {Bars::kPageUp, 0, 0},
    };
    // From 16 a page down adds two lines and 3 pixels. With lines of 16 that is 51, which is held
    // to the maximum of 48, and the second page down cannot go further. From 5 a page up stops at
    // 0 in the same way.
    for (const Step& s : steps) {
        bars.ScrollField(Bars::kVertical, s.code, s.thumb);
        EXPECT_EQ(bars.Position(Bars::kVertical), s.position) << s.code;
        // The bar and the view each hold a position; a difference would show a thumb that does not
        // match the text.
        EXPECT_EQ(area->ValueEngine()->View()->Metrics().GetScroll().v, s.position) << s.code;
    }

    // Drawn: the arrows black while there is something to scroll, grey
    // when not; the horizontal bar has nothing to scroll.
    area->DrawContent(nullptr, 0);
    cShortRect v, h;
    bars.GetBarRect(Bars::kVertical, &v);
    bars.GetBarRect(Bars::kHorizontal, &h);
    // Scans the 12 by 12 pixels just inside the top left of a bar, where its first arrow is, and
    // returns the first black or grey pixel. White means that no arrow was found, which fails
    // either check.
    auto arrowColour = [&](const cShortRect& box) {
        for (int y = box.top + 2; y < box.top + 14; ++y)
            for (int x = box.left + 2; x < box.left + 14; ++x)
                if (Pixel(x, y) == 0x000000u || Pixel(x, y) == 0x808080u) return Pixel(x, y);
        return 0xFFFFFFu;
    };
    EXPECT_EQ(arrowColour(v), 0x000000u);
    EXPECT_EQ(arrowColour(h), 0x808080u);
}

// A drag in the text can scroll the view without the bar being used, so each step of the tracking
// has to pass the view's position on to the bar.
TEST_F(FormFields, ADragInATextAreaKeepsItsBarsInStep) {
    FormPage page("<TEXTAREA ROWS=2 COLS=10>1\r2\r3\r4\r5</TEXTAREA>");
    auto* area = page.Field<cTextAreaElement>(0);
    ASSERT_NE(area, nullptr);
    area->SetSelected(true, true, nullptr);
    area->PlaceAt(10, 10, 0, 0, nullptr);
    cFieldScrollBars& bars = area->ScrollBars();
    ASSERT_EQ(bars.Position(cFieldScrollBars::kVertical), 0);
    // The value scrolled by other means than the bar: the bar learns it
    // from the next drag in the text.
    cLongPoint delta{-20, 0};
    // The vertical part comes first. Moving the contents by -20 puts the scroll position at 20,
    // and five lines in two rows leave room for it.
    ASSERT_TRUE(area->ValueEngine()->View()->ScrollBy(&delta));
    // Still 0, which shows that the bar is not told by ScrollBy itself and that the step below is
    // what updates it.
    EXPECT_EQ(bars.Position(cFieldScrollBars::kVertical), 0);
    const cShortRect view = area->ValueEngine()->View()->GetViewRect();
    const cShortPoint point{static_cast<std::int16_t>(view.top + 4), static_cast<std::int16_t>(view.left + 4)};
    platform::SetMousePosition(point.h, point.v);
    platform::SetMouseButtons(true, false);
    cTrackContext context([](FourCC) { return false; });
    std::uint32_t result = 0;
    // The point is 4 pixels inside the text view, clear of the bars, so the click starts a drag in
    // the text.
    area->Click(point, 0, 1, &context, &result);
    ASSERT_TRUE(context.IsTracking());
    context.Step(false);
    EXPECT_EQ(bars.Position(cFieldScrollBars::kVertical), 20);
    platform::SetMouseButtons(false, false);
    context.Finish();
}

// Two cases: a text input in preview shows the edit cursor, and the mark strip of a list selected
// in the page shows the option mark.
TEST_F(FormFields, Cursors) {
    FormPage page("<INPUT SIZE=5><SELECT SIZE=2><OPTION>A<OPTION>B</SELECT>");
    auto* input = page.Field<cInputElement>(0);
    auto* select = page.Field<cSelectElement>(1);
    ASSERT_TRUE(input && select);
    input->PlaceAt(10, 10, 0, 0, nullptr);
    select->SetSelected(true, true, nullptr);
    // Placed after being selected, as OptionPoint needs the bounds of the opened list, and away
    // from the input so the two do not overlap.
    select->PlaceAt(100, 10, 0, 0, nullptr);
    const cShortRect& in = input->GetBounds();
    const cShortPoint inside{static_cast<std::int16_t>(in.top + 3), static_cast<std::int16_t>(in.left + 3)};
    SetPreviewMode(true);
    EXPECT_TRUE(input->AdjustCursor(inside, 0, true));
    EXPECT_EQ(platform::CurrentCursor(), kEditCursor);
    SetPreviewMode(false);
    const cShortPoint strip = OptionPoint(*select, 1, true);
    EXPECT_TRUE(select->AdjustCursor(strip, 0, true));
    EXPECT_EQ(platform::CurrentCursor(), kOptionMarkCursor);
    // The current cursor belongs to the whole program, so it is cleared for the tests that follow.
    platform::SetCursor(platform::kCursorNone);
}
