// The page's download-size estimate: what each kind of run adds.
#include "tests/views/page_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include "tests/support/test_files.h"

namespace {

struct PageEstimate : PageFixture {};

TEST_F(PageEstimate, EachKindOfRunAddsItsShare) {
    const struct {
        const char* html;
        std::uint32_t bytes;
    } cases[] = {
        // 300, and 10 per paragraph block.
        {"", 310},
        // A text run adds its length and 10.
        {"<P>abc", 300 + 13 + 10},
        // One run holds both paragraphs, the mark between them counted.
        {"<P>abc<P>de", 300 + 6 + 10 + 2 * 10},
        // An image without a picture file adds 50; a comment, as anything else, 50.
        {"<P><IMG SRC=\"none.gif\">", 300 + 50 + 10},
        {"<P><!-- c -->", 300 + 50 + 10},
        // A table counts 50 and 10 a cell; its cells' texts add as texts.
        {"<TABLE><TR><TD>a<TD>b</TR><TR><TD>c<TD>d</TR></TABLE>", 300 + 4 * (1 + 10) + 50 + 4 * 10 + 10},
    };
    for (const auto& c : cases) {
        Load(c.html);
        std::uint32_t selected = 99;
        const std::uint32_t bytes = view.EstimateDownloadSize(&selected);
        EXPECT_EQ(bytes, c.bytes) << c.html;
        EXPECT_EQ(selected, 0u) << c.html;
    }
}

TEST_F(PageEstimate, APictureFileCountsItsBytesAndSoDoesTheSelectedImage) {
    QTemporaryDir folder;
    const QString picture = QDir(folder.path()).filePath("p.gif");
    WriteTestFile(picture, QByteArray(1234, 'g'));
    Load("<P>ab<IMG SRC=\"file://" + picture.toStdString() + "\" WIDTH=10 HEIGHT=10>cd");
    std::uint32_t selected = 99;
    const std::uint32_t at = At("cd") - 1;
    Select(at, at + 1);
    // "ab" and "cd" are two runs around the image.
    EXPECT_EQ(view.EstimateDownloadSize(&selected), 300u + (2 + 10) + (1234 + 50) + (2 + 10) + 10);
    EXPECT_EQ(selected, 1234u);
    Select(at - 1, at + 1);
    static_cast<void>(view.EstimateDownloadSize(&selected));
    EXPECT_EQ(selected, 0u);
}

}  // namespace
