// The generated page the benchmarks share: sections of a heading, six
// paragraphs of words, bold, italic links, coloured text, an image and a
// comment each, a list and a PRE block, until the text reaches a size.
#pragma once
#include <cstdint>
#include <string>

#include "tests/html/page_builder.h"

namespace bench_pages {

inline void FillPage(page_test::cPageBuilder& p, std::uint32_t textBytes) {
    using namespace page_test;
    const std::string words =
        "The quick brown fox jumps over the lazy dog while the caf\xE9 stays open & "
        "busy; prices < 5 \xA0 euros are \"cheap\". ";
    for (int section = 0; p.End() < textBytes; ++section) {
        const std::uint32_t headingStart = p.End();
        static_cast<void>(p.Text("Section " + std::to_string(section) + "|"));
        static_cast<void>(p.Kind(headingStart, p.End() - 1, kBlockHeading2));
        for (int para = 0; para < 6; ++para) {
            static_cast<void>(p.Text(words + words));
            static_cast<void>(p.Text("bold words", kStyleB));
            static_cast<void>(p.Text(" and "));
            static_cast<void>(p.Text("a link", kStyleI, "chapter/page.htm"));
            static_cast<void>(p.Text(" then "));
            static_cast<void>(p.Text("red text", 0, nullptr, cRgbColor::From8(200, 0, 0), 4));
            auto* image = new cFakeElement("imag");
            image->SetUrl("images/photo.gif");
            image->fill = [](cTagAttrs* h) {
                auto* img = static_cast<cImgAttrs*>(h);
                img->width = 120;
                img->height = 80;
                img->alt.Set("A photo", 7);
            };
            static_cast<void>(p.Element(image));
            auto* comment = new cFakeElement("html");
            comment->text = " a comment ";
            comment->comment = true;
            static_cast<void>(p.Element(comment));
            static_cast<void>(p.Text(words + "|"));
        }
        const std::uint32_t listStart = p.End();
        static_cast<void>(p.Text("first item|second item|third item|"));
        static_cast<void>(p.Kind(listStart, p.End() - 1, kBlockListItem));
        const std::uint32_t preStart = p.End();
        static_cast<void>(p.Text("int main() {/    return 0;/}|"));
        static_cast<void>(p.Kind(preStart, p.End() - 1, kBlockPreformatted));
    }
}

} // namespace bench_pages
