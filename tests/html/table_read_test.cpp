/*
 * Parses small pages with tables straight through ParseHtml and inspects the elements in memory.
 * Each test builds a Read, whose constructor does the parsing and keeps the filled engine. From
 * there the tests find a table among an engine's inline runs, step into the engine of one of its
 * cells and look there again. This shows implied cells, the depth past which a table is kept raw,
 * and the alignment and style that cells start with.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "elements/frame_set.h"
#include "elements/placeholder_elements.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "html/html_reader.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

namespace {

struct Read {
    explicit Read(const std::string& html) {
        // ParseHtml is handed no length, so the block is allocated at exactly the page's size, and
        // no NUL is added.
        char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(html.size())));
        std::memcpy(block, html.data(), html.size());
        Str255 path;
        PStringAssignC(path, "page.htm");
        cHtmlReader* reader = nullptr;
        cFrameSetGrid* grid = nullptr;
        char* head = nullptr;
        cFlowEngine* formStore = nullptr;
        std::uint32_t formOffset = 0;
        // The block goes in by address; the pointer freed below is the one ParseHtml leaves there.
        result = ParseHtml(&block, path, engine, &reader, &grid, &head, &formStore, &formOffset);
        FreeSizedBlock(block);
        if (head) FreeSizedBlock(head);
        delete grid;
        delete reader;
    }
    // Inline objects that are no table fail the cast and are passed over. Null means the engine
    // holds no table, which is what ends the loop in Innermost.
    cTableElement* TableIn(cFlowEngine& e) const {
        for (cRunIterator it(e.Runs(), 0, cRunIterator::kInline); !it.Done(); it.Next())
            if (auto* t = dynamic_cast<cTableElement*>(it.Object())) return t;
        return nullptr;
    }
    // The first cell of the innermost table of first cells, and how deep.
    cFlowEngine* Innermost(int* depth) {
        cFlowEngine* e = &engine;
        *depth = 0;
        // Goes down through cell 0 only. A page without a table gives the page's own engine and
        // depth 0.
        while (cTableElement* t = TableIn(*e)) {
            e = t->GetCellFlow(0);
            ++*depth;
        }
        return e;
    }
    static std::string Text(const cFlowEngine* e) {
        return std::string(reinterpret_cast<const char*>(e->Text().Bytes()), e->Text().Length());
    }
    cFlowEngine engine{nullptr, 0, nullptr, kBlockNormal};
    ResultCode result = kNoErr;
};

TEST(TableReader, ATableStraightInATableOrRowGoesIntoAnImpliedCell) {
    for (const char* html : {"<TABLE><TABLE><TR><TD>in</TD></TR></TABLE></TABLE>",
                             "<TABLE><TR><TABLE><TR><TD>in</TD></TR></TABLE></TR></TABLE>"}) {
        Read page(html);
        ASSERT_EQ(page.result, kNoErr) << html;
        cTableElement* outer = page.TableIn(page.engine);
        ASSERT_NE(outer, nullptr) << html;
        // A count of 1 also rules out an empty extra cell beside the implied one.
        ASSERT_EQ(outer->CellCount(), 1) << html;
        cTableElement* inner = page.TableIn(*outer->GetCellFlow(0));
        ASSERT_NE(inner, nullptr) << html;
        EXPECT_EQ(Read::Text(inner->GetCellFlow(0)), "in");
    }
}

TEST(TableReader, DeepNestingReadsAsTablesUpToTheLimitThenRaw) {
    auto nested = [](int levels) {
        std::string html;
        for (int i = 0; i < levels; ++i)
            html += "<TABLE><TR><TD>";
        html += "core";
        for (int i = 0; i < levels; ++i)
            html += "</TD></TR></TABLE>";
        return html;
    };
    {
        Read page(nested(50));
        ASSERT_EQ(page.result, kNoErr);
        int depth = 0;
        cFlowEngine* e = page.Innermost(&depth);
        EXPECT_EQ(depth, 50);
        EXPECT_EQ(Read::Text(e), "core");
    }
    {
        // The exact limit is left open: 50 levels must read as tables, 150 must not.
        Read page(nested(150) + "<P>after");
        ASSERT_EQ(page.result, kNoErr);
        int depth = 0;
        cFlowEngine* e = page.Innermost(&depth);
        EXPECT_GT(depth, 50);
        EXPECT_LT(depth, 150);
        // Past the limit the rest is one raw item, through the matching end.
        const auto* raw = dynamic_cast<const cHtmlIconElement*>(e->Runs().RunAt(0, false, nullptr));
        ASSERT_NE(raw, nullptr);
        std::int32_t length = 0;
        const char* bytes = raw->GetText(&length);
        const std::string whole(bytes, static_cast<std::size_t>(length));
        // The item's text leaves out its outermost "<" and ">", hence the bare names at both ends.
        EXPECT_EQ(whole.substr(0, 5), "TABLE");
        EXPECT_EQ(whole.substr(whole.size() - 6), "/TABLE");
        EXPECT_NE(Read::Text(&page.engine).find("after"), std::string::npos);
    }
}

TEST(TableReader, HeaderCellsAndRowAlignment) {
    Read page("<TABLE><TR ALIGN=right><TH>h</TH><TD>d</TD><TD ALIGN=left>l</TD></TR></TABLE>");
    cTableElement* t = page.TableIn(page.engine);
    ASSERT_NE(t, nullptr);
    // Right reads as 1, left as 0 and centred as 2. The cell's own ALIGN wins over the row's, and
    // the row's wins over the centring of a TH.
    EXPECT_EQ(t->GetCellFlow(0)->Tree().Top().Entry(0).alignment, 1) << "TH takes the row's";
    EXPECT_EQ(t->GetCellFlow(1)->Tree().Top().Entry(0).alignment, 1);
    EXPECT_EQ(t->GetCellFlow(2)->Tree().Top().Entry(0).alignment, 0);
    EXPECT_NE(t->GetCellFlow(0)->Runs().StyleAt(0, false)->Bits() & kStyleB, 0u);
    Read centred("<TABLE><TR><TH>h</TH></TR></TABLE>");
    t = centred.TableIn(centred.engine);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetCellFlow(0)->Tree().Top().Entry(0).alignment, 2) << "a TH is centred";
}

} // namespace
