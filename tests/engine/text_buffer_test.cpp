#include "engine/text_buffer.h"

#include <string>

#include <gtest/gtest.h>

#include "toolbox/memory.h"
#include "toolbox/stream.h"

namespace {

void SetText(cTextBuffer& b, const std::string& s) {
    cDataRef ref;
    ref.SetBuffer(s.data(), static_cast<std::int32_t>(s.size()));
    ASSERT_EQ(b.ReplaceBytes(0, b.Length(), ref), kNoErr);
}

std::string Text(const cTextBuffer& b) { return std::string(reinterpret_cast<const char*>(b.Bytes()), b.Length()); }

TEST(TextBuffer, ReplaceBytesInsertsRemovesAndReplaces) {
    cTextBuffer b(16);
    SetText(b, "hello world");
    cDataRef ref;
    ref.SetBuffer("big ", 4);
    ASSERT_EQ(b.ReplaceBytes(6, 0, ref), kNoErr);
    EXPECT_EQ(Text(b), "hello big world");
    ref.SetBuffer(nullptr, 0);
    ASSERT_EQ(b.ReplaceBytes(0, 6, ref), kNoErr);
    EXPECT_EQ(Text(b), "big world");
    ref.SetBuffer("B", 1);
    ASSERT_EQ(b.ReplaceBytes(0, 3, ref), kNoErr);
    EXPECT_EQ(Text(b), "B world");
    EXPECT_EQ(b.ReplaceBytes(8, 0, ref), kParamErr);
}

TEST(TextBuffer, ReplaceFromAStream) {
    cTextBuffer b;
    SetText(b, "[]");
    cMemoryStream s;
    EXPECT_EQ(s.Write("abc", 3), kNoErr);
    s.SetPosition(0);
    cDataRef ref;
    ref.SetStream(&s, 3);
    EXPECT_EQ(b.ReplaceBytes(1, 0, ref), kNoErr);
    EXPECT_EQ(Text(b), "[abc]");
    ref.SetStream(&s, 2);  // the stream is at its end
    EXPECT_EQ(b.ReplaceBytes(0, 0, ref), kEndOfDataErr);
    EXPECT_EQ(b.Length(), 7u);
}

TEST(TextBuffer, GrowthFailureLeavesTheTextUnchanged) {
    cTextBuffer b(16);
    SetText(b, std::string(16, 'a'));
    ScopedAllocationFailure fail(0, -1);
    cDataRef ref;
    ref.SetBuffer("xyz", 3);
    EXPECT_EQ(b.ReplaceBytes(3, 1, ref), kMemFullErr);
    EXPECT_EQ(Text(b), std::string(16, 'a'));
    EXPECT_EQ(b.AppendByte('z'), kMemFullErr);
}

TEST(TextBuffer, AppendByte) {
    cTextBuffer b(16);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(b.AppendByte(static_cast<unsigned char>('a' + i % 26)), kNoErr);
    EXPECT_EQ(b.Length(), 100u);
    EXPECT_EQ(b.ByteAt(27), 'b');
}

TEST(TextBuffer, MarksAndParagraphs) {
    cTextBuffer b;
    // "ab" 24 "cd" 13 "e" 25 "f"
    SetText(b, std::string("ab\x18" "cd\x0D" "e\x19" "f", 9));
    EXPECT_EQ(b.FindNextMark(0, 9), 2);
    EXPECT_EQ(b.FindNextMark(3, 6), 2);
    EXPECT_EQ(b.FindNextMark(0, 0), -1);
    EXPECT_EQ(b.FindNextMark(0, 2), -1);
    EXPECT_EQ(b.FindPrevMark(0), -1);
    EXPECT_EQ(b.FindPrevMark(3), 1);
    EXPECT_EQ(b.FindPrevMark(5), 3);
    EXPECT_EQ(b.ParagraphStart(0), 0u);
    EXPECT_EQ(b.ParagraphStart(3), 0u);  // right after a mark
    EXPECT_EQ(b.ParagraphStart(5), 2u);
    EXPECT_EQ(b.ParagraphEnd(2), 1u);    // the mark itself
    EXPECT_EQ(b.ParagraphEnd(0), 3u);
    EXPECT_EQ(b.ParagraphEnd(8), 1u);    // no mark follows: to the end
    unsigned char control = 0;
    EXPECT_EQ(b.FindNextControl(3, 6, &control), 2);
    EXPECT_EQ(control, 13);

    cTextBuffer plain;
    SetText(plain, "no marks here");
    EXPECT_EQ(plain.ParagraphEnd(0), 13u);
}

TEST(MarkTable, ScanStopsAtLineEndingMarksButNotAtBareLineEnds) {
    cTextBuffer b;
    SetText(b, std::string("a\tb\x19" "c\x18" "d\x0D", 8));
    cMarkTable table;
    EXPECT_EQ(table.Scan(b, 0, 8), 6u);  // stops after the 24
    ASSERT_EQ(table.count, 3);
    EXPECT_EQ(table.CurrentMark(), '\t');
    EXPECT_EQ(table.CurrentOffset(), 1u);
    table.Next();
    EXPECT_EQ(table.CurrentMark(), 25);
    table.Next();
    EXPECT_EQ(table.CurrentOffset(), 5u);
    table.Next();
    EXPECT_EQ(table.CurrentOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(table.CurrentMark(), 0);

    EXPECT_EQ(table.Scan(b, 6, 8), 8u);
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(table.Scan(b, 0, 1), 1u);  // no control byte: to the end of the range
    EXPECT_EQ(table.count, 0);
    table.Reset();
    EXPECT_EQ(table.stopOffset, 0u);
}

TEST(MarkTable, MoreThan32ControlBytesTakeTwoScans) {
    cTextBuffer b;
    SetText(b, std::string(40, '\t') + "x");
    cMarkTable table;
    const std::uint32_t stop = table.Scan(b, 0, 41);
    EXPECT_EQ(table.count, 32);
    EXPECT_EQ(stop, 32u);
    EXPECT_EQ(table.Scan(b, stop, 41), 41u);
    EXPECT_EQ(table.count, 8);
    EXPECT_EQ(table.entries[0].offset, 32u);
}

TEST(DataRef, CopiesBetweenMemoryAndStreams) {
    cMemoryStream a, c;
    EXPECT_EQ(a.Write("stream", 6), kNoErr);
    a.SetPosition(0);
    char out[6] = {};
    cDataRef from, to;
    from.SetStream(&a, 6);
    to.SetBuffer(out, 6);
    EXPECT_EQ(from.CopyTo(to), kNoErr);
    EXPECT_EQ(std::string(out, 6), "stream");
    from.SetBuffer("memory", 6);
    to.SetStream(&c, 6);
    EXPECT_EQ(from.CopyTo(to), kNoErr);
    EXPECT_EQ(c.GetPosition(), 6);
    char overlap[] = "abcdef";
    from.SetBuffer(overlap, 4);
    to.SetBuffer(overlap + 2, 4);
    EXPECT_EQ(from.CopyTo(to), kNoErr);
    EXPECT_STREQ(overlap, "ababcd");
}

}  // namespace
