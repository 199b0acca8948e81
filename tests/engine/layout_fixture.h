// Test fixture for layout: the test font (advance p / 2, ascent and descent
// 3/4 and 1/4 of p, leading 1; the body font is 16 px, so a plain character
// is 8 pixels wide and a plain line 17 high with ascent 12), a memory port
// that measuring and drawing go through, and engines filled from a short notation:
// '|' a paragraph mark, '/' a line break, '<' '>' '^' clearing breaks
// (left, right, both), '~' a bare line end, '?' an element set afterwards.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/flow_engine.h"
#include "engine/line_table.h"
#include "platform/font.h"
#include "tests/engine/test_element.h"
#include "tests/support/memory_port.h"
#include "toolbox/font_set.h"
#include "toolbox/graphics.h"
#include "tests/support/test_fonts.h"

inline std::string Marked(std::string s) {
    for (char& c : s) {
        switch (c) {
        case '|': c = 24; break;
        case '/': c = 13; break;
        case '<': c = 21; break;
        case '>': c = 22; break;
        case '^': c = 23; break;
        case '~': c = 25; break;
        default: break;
        }
    }
    return s;
}

class LayoutTest : public GraphicsTest {
  protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        EXPECT_EQ(fontSets_.Add(new cFontSet(kDefaultFaceId)), kNoErr);
        gFontSetTable = &fontSets_;
        gCurrentPort = &mp_.port;
    }
    void TearDown() override {
        gCurrentPort = nullptr;
        gFontSetTable = nullptr;
        GraphicsTest::TearDown();
    }

    // An engine holding the text, laid out at the wrap width.
    std::unique_ptr<cFlowEngine> Make(const std::string& notation, std::int32_t wrap = 600) {
        auto engine = std::make_unique<cFlowEngine>(nullptr, 0, nullptr, kBlockNormal);
        engine->Lines().Metrics().SetLimits(0, wrap);
        engine->Lines().SetWrap(false);
        const std::string text = Marked(notation);
        if (!text.empty()) {
            cDataRef ref;
            ref.SetBuffer(text.data(), static_cast<std::int32_t>(text.size()));
            EXPECT_EQ(engine->Replace(cTextRange(0, 0), cInsertSpec(ref, nullptr, nullptr)),
                      kNoErr);
        }
        return engine;
    }

    // Puts an element on the '?' byte at offset (the engine takes it).
    static cEmbeddedElement* SetElement(cFlowEngine& engine, std::uint32_t offset,
                                        cTestElement* element) {
        EXPECT_EQ(engine.Runs().Insert(offset, 1, 1, element, false), kNoErr);
        return static_cast<cEmbeddedElement*>(engine.Runs().RunAt(offset, false, nullptr));
    }

    // "end:width:left:right:flags:height:spacing:ascent" per line, joined by blanks.
    static std::string Dump(const cFlowEngine& engine) {
        const cLineTable& lines = engine.Lines();
        std::string out;
        for (std::int32_t i = 0; i < lines.LineCount(); ++i) {
            const cLineEntry& e = lines.Line(i);
            cLineMetrics m;
            lines.Metrics().GetLineMetrics(i, &m);
            if (!out.empty()) out += ' ';
            out += std::to_string(e.end) + ':' + std::to_string(e.width) + ':' +
                   std::to_string(e.leftIndent) + ':' + std::to_string(e.rightIndent) + ':' +
                   std::to_string(e.Flags()) + ':' + std::to_string(m.height) + ':' +
                   std::to_string(m.spacing) + ':' + std::to_string(m.ascent);
        }
        return out;
    }

    static void ExpectSound(const cFlowEngine& engine) {
        const char* why = "";
        EXPECT_TRUE(CheckInvariants(engine, true, &why)) << why;
    }

    platform::ScopedTestFonts testFonts_;
    cFontSetTable fontSets_;
    MemoryPort mp_{400, 200};
};
