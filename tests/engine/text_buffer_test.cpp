/*
 * Edits a cTextBuffer, a byte text with a movable gap at the place of the last edit, and checks
 * its contents, its searches for control bytes and its errors. Bytes go in through cDataRef, which
 * stands for a memory block or a stream; SetText and Text load and read a whole buffer. Reading
 * through Text closes the gap, so the gap tests use other readers first. cMarkTable, which lists
 * the control bytes of a range, and copying between cDataRefs are checked at the end.
 */
#include "engine/text_buffer.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "toolbox/memory.h"
#include "toolbox/stream.h"

namespace {

// Replaces whatever the buffer holds. The length comes from the string, not from a terminator, so
// control bytes and zeros would go through.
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
    // A null buffer of length 0 makes the replace a pure deletion.
    ref.SetBuffer(nullptr, 0);
    ASSERT_EQ(b.ReplaceBytes(0, 6, ref), kNoErr);
    EXPECT_EQ(Text(b), "big world");
    ref.SetBuffer("B", 1);
    ASSERT_EQ(b.ReplaceBytes(0, 3, ref), kNoErr);
    EXPECT_EQ(Text(b), "B world");
    // "B world" is 7 bytes long, so an insert at 7 would still append, but 8 lies beyond the end
    // and is refused.
    EXPECT_EQ(b.ReplaceBytes(8, 0, ref), kParamErr);
}

TEST(TextBuffer, ReplaceFromAStream) {
    cTextBuffer b;
    SetText(b, "[]");
    cMemoryStream s;
    EXPECT_EQ(s.Write("abc", 3), kNoErr);
    // Writing leaves the position at the end, and the buffer reads from the current position, so
    // it has to go back to 0.
    s.SetPosition(0);
    cDataRef ref;
    ref.SetStream(&s, 3);
    EXPECT_EQ(b.ReplaceBytes(1, 0, ref), kNoErr);
    EXPECT_EQ(Text(b), "[abc]");
    ref.SetStream(&s, 2);  // the stream is at its end
    EXPECT_EQ(b.ReplaceBytes(0, 0, ref), kEndOfDataErr);
    // The error does not undo the room made for the two bytes: 5 + 2 = 7. A caller that gets this
    // error cannot take the length to be the old one.
    EXPECT_EQ(b.Length(), 7u);
}

TEST(TextBuffer, GrowthFailureLeavesTheTextUnchanged) {
    cTextBuffer b(16);
    SetText(b, std::string(16, 'a'));
    ScopedAllocationFailure fail(0, -1);
    cDataRef ref;
    ref.SetBuffer("xyz", 3);
    // The 16 bytes fill the storage, and replacing one byte by three needs 16 - 1 + 3 = 18. The
    // room has to be found before the old byte is removed, or the text would be damaged on
    // failure.
    EXPECT_EQ(b.ReplaceBytes(3, 1, ref), kMemFullErr);
    EXPECT_EQ(Text(b), std::string(16, 'a'));
    EXPECT_EQ(b.AppendByte('z'), kMemFullErr);
}

TEST(TextBuffer, AppendByte) {
    cTextBuffer b(16);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(b.AppendByte(static_cast<unsigned char>('a' + i % 26)), kNoErr);
    EXPECT_EQ(b.Length(), 100u);
    // Byte 27 is 'a' + 27 % 26 = 'b', well past the first 16 bytes, so the text has survived the
    // growth.
    EXPECT_EQ(b.ByteAt(27), 'b');
}

TEST(TextBuffer, MarksAndParagraphs) {
    // The literal below is cut after each hex escape because c, d, e and f are hex digits too and
    // would be read as part of the escape.
    cTextBuffer b;
    // "ab" 24 "cd" 13 "e" 25 "f"
    SetText(b, std::string("ab\x18" "cd\x0D" "e\x19" "f", 9));
    EXPECT_EQ(b.FindNextMark(0, 9), 2);
    // The second argument is a length and the result counts from the start offset: the mark at 5
    // is 2 bytes after 3. A mark just behind the range, as in the range 0 to 2, is not found.
    EXPECT_EQ(b.FindNextMark(3, 6), 2);
    EXPECT_EQ(b.FindNextMark(0, 0), -1);
    EXPECT_EQ(b.FindNextMark(0, 2), -1);
    EXPECT_EQ(b.FindPrevMark(0), -1);
    // The result is the distance back to the mark, which for the one at 2 is 1 from offset 3 and 3
    // from offset 5. The byte at the offset itself is not looked at, so the 13 at 5 is passed
    // over.
    EXPECT_EQ(b.FindPrevMark(3), 1);
    EXPECT_EQ(b.FindPrevMark(5), 3);
    EXPECT_EQ(b.ParagraphStart(0), 0u);
    EXPECT_EQ(b.ParagraphStart(3), 0u);  // right after a mark
    // These two also return distances, not offsets. The paragraph of byte 5 starts at 3, after the
    // mark at 2, so the start is 5 - 3 = 2 bytes back.
    EXPECT_EQ(b.ParagraphStart(5), 2u);
    EXPECT_EQ(b.ParagraphEnd(2), 1u);    // the mark itself
    // The mark belongs to the paragraph it ends, so from 0 the end lies at 3, behind the mark at
    // 2.
    EXPECT_EQ(b.ParagraphEnd(0), 3u);
    EXPECT_EQ(b.ParagraphEnd(8), 1u);    // no mark follows: to the end
    unsigned char control = 0;
    EXPECT_EQ(b.FindNextControl(3, 6, &control), 2);
    EXPECT_EQ(control, 13);

    cTextBuffer plain;
    SetText(plain, "no marks here");
    EXPECT_EQ(plain.ParagraphEnd(0), 13u);
}

// Edits that leave the gap where they were, against a plain string, and a
// plain array doing each replace at once (whose capacity the text must keep
// too). Every read is checked with the gap wherever the edits left it,
// before anything closes it: the walk reads only through the gap-aware
// readers and closes the gap on purpose now and then.
TEST(TextBuffer, TheGapFollowsTheEditsAndReadsPassOverIt) {
    std::uint32_t seed = 777;
    auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    cTextBuffer b(16);
    // The reference array has the same element size and the same argument of 16 as the text
    // buffer, which makes the capacities comparable after each edit.
    cDynArray plain(1, 16);
    std::string model;
    for (int i = 0; i < 400; ++i) model += static_cast<char>(i % 17 == 0 ? kMarkParagraph : 'a' + i % 26);
    SetText(b, model);
    ASSERT_EQ(plain.Replace(0, 0, model.data(), static_cast<std::int32_t>(model.size())), kNoErr);
    std::uint32_t caret = 200;
    for (int step = 0; step < 3000; ++step) {
        const auto length = static_cast<std::uint32_t>(model.size());
        // Mostly near the last edit, as typing goes; now and then anywhere.
        const std::uint32_t moved = caret + next(9);
        // The caret drifts by -4 to +4 in three of four cases, with the 4 subtracted only if it
        // fits because the numbers are unsigned. Otherwise it lands anywhere, the end included.
        caret = next(4) ? std::min<std::uint32_t>(moved > 4 ? moved - 4 : 0, length) : next(length + 1);
        const std::uint32_t old = std::min<std::uint32_t>(next(3) ? next(2) : next(30), length - caret);
        std::string fresh;
        for (std::uint32_t i = next(3) ? next(3) : next(60); i > 0; --i)
            fresh += static_cast<char>(next(10) == 0 ? kMarkLineBreak : 'A' + next(26));
        cDataRef ref;
        // An empty replacement is given as a null pointer with length 0, so deletions take that
        // form here as well.
        ref.SetBuffer(fresh.empty() ? nullptr : fresh.data(), static_cast<std::int32_t>(fresh.size()));
        ASSERT_EQ(b.ReplaceBytes(caret, old, ref), kNoErr) << "step " << step;
        ASSERT_EQ(plain.Replace(static_cast<std::int32_t>(caret), static_cast<std::int32_t>(old), fresh.data(),
                                static_cast<std::int32_t>(fresh.size())),
                  kNoErr);
        model.replace(caret, old, fresh);
        caret += static_cast<std::uint32_t>(fresh.size());
        ASSERT_EQ(b.Length(), model.size()) << "step " << step;
        ASSERT_EQ(b.Capacity(), plain.Capacity()) << "step " << step;
        // The end of the text is a possible place too, with an empty span. ByteAt is the one
        // reader below that must skip it, as there is no byte there.
        const auto at = next(static_cast<std::uint32_t>(model.size()) + 1);
        const auto span = std::min<std::uint32_t>(next(80), static_cast<std::uint32_t>(model.size()) - at);
        if (at < model.size()) ASSERT_EQ(b.ByteAt(at), static_cast<unsigned char>(model[at])) << "step " << step;
        const std::string tail = model.substr(at, span);
        const auto mark = tail.find_first_of(std::string{char(kMarkParagraph), char(kMarkLineBreak)});
        ASSERT_EQ(b.FindNextMark(at, span), mark == std::string::npos ? -1 : static_cast<std::int32_t>(mark))
            << "step " << step;
        unsigned char control = 0;
        // Apart from the two marks the text is made of letters, so the next control byte is also
        // the next mark and one expected value serves both searches.
        ASSERT_EQ(b.FindNextControl(at, span, &control), mark == std::string::npos ? -1 : static_cast<std::int32_t>(mark));
        if (mark != std::string::npos) ASSERT_EQ(control, static_cast<unsigned char>(tail[mark]));
        // The head stops before the byte at `at`, as FindPrevMark does, so the distance is at
        // least 1 when a mark is found.
        const std::string head = model.substr(0, at);
        const auto back = head.find_last_of(std::string{char(kMarkParagraph), char(kMarkLineBreak)});
        ASSERT_EQ(b.FindPrevMark(at), back == std::string::npos ? -1 : static_cast<std::int32_t>(at - back))
            << "step " << step;
        if (next(3) == 0) {
            // The returned address is indexed by offsets of the text, so byte `at` is at from +
            // at. Only the bytes from there on may be read through it, as the gap may still lie
            // before them.
            const unsigned char* from = b.BytesFrom(at);
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(from + at), model.size() - at), model.substr(at))
                << "step " << step;
            // A later BytesFrom leaves the first address good.
            const auto later = at + next(static_cast<std::uint32_t>(model.size()) - at + 1);
            const unsigned char* second = b.BytesFrom(later);
            // The first address is read again after the second call, so that call must not have
            // moved the bytes behind `at`.
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(from + at), model.size() - at), model.substr(at));
            ASSERT_EQ(std::string(reinterpret_cast<const char*>(second + later), model.size() - later),
                      model.substr(later));
        }
        if (next(40) == 0) ASSERT_EQ(Text(b), model) << "step " << step;  // closes the gap
    }
    EXPECT_EQ(Text(b), model);
}

// The expected result for accesses that do not change the text.
std::string Same(std::string t) { return t; }

// The base class's accesses see the text whole, wherever the gap stood.
TEST(TextBuffer, BaseAccessesCloseTheGap) {
    const std::string text = "0123456789abcdefghij";
    // Each case pairs an access with the text it should give. Accesses that change the text are
    // followed by Bytes, so both the edit and the joined result are checked.
    struct Case {
        const char* what;
        std::string (*read)(cTextBuffer&);
        std::string (*expect)(std::string);  // from the text as it was
    } cases[] = {
        {"At", [](cTextBuffer& b) { return std::string(static_cast<const char*>(b.At(0)), b.Length()); }, Same},
        {"Lock", [](cTextBuffer& b) {
             // The bytes are copied out before Unlock, while the address is sure to hold.
             std::string s(static_cast<const char*>(b.Lock()), b.Length());
             b.Unlock();
             return s;
         }, Same},
        {"Read", [](cTextBuffer& b) {
             std::string s(b.Length(), ' ');
             b.Read(0, b.Count(), s.data());
             return s;
         }, Same},
        {"CopyTo", [](cTextBuffer& b) {
             cDynArray copy(1, 4);
             EXPECT_EQ(b.CopyTo(copy), kNoErr);
             return std::string(static_cast<const char*>(copy.Storage()), copy.Count());
         }, Same},
        {"Insert", [](cTextBuffer& b) {
             b.Insert(2, "++", 2);
             return std::string(reinterpret_cast<const char*>(b.Bytes()), b.Length());
         }, [](std::string t) { return t.insert(2, "++"); }},
        {"Remove", [](cTextBuffer& b) {
             b.Remove(1, 2);
             return std::string(reinterpret_cast<const char*>(b.Bytes()), b.Length());
         }, [](std::string t) { return t.erase(1, 2); }},
        {"AppendByte", [](cTextBuffer& b) {
             EXPECT_EQ(b.AppendByte('!'), kNoErr);
             return std::string(reinterpret_cast<const char*>(b.Bytes()), b.Length());
         }, [](std::string t) { return t + '!'; }},
        {"Trim", [](cTextBuffer& b) {
             b.Trim();
             return std::string(reinterpret_cast<const char*>(b.Bytes()), b.Length());
         }, Same},
    };
    for (const auto& c : cases) {
        // The gap stands at the start, just behind the places where Insert and Remove work, in the
        // middle and before the last of the 20 bytes. The buffer is made anew each time because
        // the access under test may move the gap or change the text.
        for (std::uint32_t gap : {0u, 3u, 10u, 19u}) {
            cTextBuffer b(64);
            SetText(b, text);
            // A typed byte and its deletion leave the gap at `gap`.
            cDataRef x;
            x.SetBuffer("x", 1);
            ASSERT_EQ(b.ReplaceBytes(gap, 0, x), kNoErr);
            ASSERT_EQ(b.ReplaceBytes(gap, 1, cDataRef{}), kNoErr);
            EXPECT_EQ(c.read(b), c.expect(text)) << c.what << " with the gap at " << gap;
        }
    }
}

TEST(MarkTable, ScanStopsAtLineEndingMarksButNotAtBareLineEnds) {
    cTextBuffer b;
    SetText(b, std::string("a\tb\x19" "c\x18" "d\x0D", 8));
    cMarkTable table;
    // The third argument is the end of the range, not its length. The tab at 1 and the 25 at 3 are
    // recorded without stopping the scan; the 24 at 5 is recorded and stops it at 6.
    EXPECT_EQ(table.Scan(b, 0, 8), 6u);  // stops after the 24
    ASSERT_EQ(table.count, 3);
    EXPECT_EQ(table.CurrentMark(), '\t');
    EXPECT_EQ(table.CurrentOffset(), 1u);
    table.Next();
    EXPECT_EQ(table.CurrentMark(), 25);
    table.Next();
    EXPECT_EQ(table.CurrentOffset(), 5u);
    table.Next();
    // Past the last entry the offset is the largest 32-bit value, so it compares as behind any
    // position in the text, and the mark reads as 0.
    EXPECT_EQ(table.CurrentOffset(), 0xFFFFFFFFu);
    EXPECT_EQ(table.CurrentMark(), 0);

    // The entries of the earlier scan are dropped: only the 13 at 7 is counted here, and the next
    // scan, which finds nothing, leaves 0.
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
    // A full table ends the scan right behind the last byte it recorded, so the caller can go on
    // from the returned offset without losing or repeating one. Here 32 and 8 make up the 40 tabs.
    EXPECT_EQ(stop, 32u);
    EXPECT_EQ(table.Scan(b, stop, 41), 41u);
    EXPECT_EQ(table.count, 8);
    // Offsets count from the start of the text, not from the start of the scan.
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
    // The array has no room for a terminator, so the length is given.
    EXPECT_EQ(std::string(out, 6), "stream");
    from.SetBuffer("memory", 6);
    to.SetStream(&c, 6);
    EXPECT_EQ(from.CopyTo(to), kNoErr);
    EXPECT_EQ(c.GetPosition(), 6);
    char overlap[] = "abcdef";
    from.SetBuffer(overlap, 4);
    to.SetBuffer(overlap + 2, 4);
    // Source and target share bytes 2 and 3. Copying forward byte by byte would read "ab" again
    // after overwriting "cd" and give "ababab", so the copy has to allow for overlap.
    EXPECT_EQ(from.CopyTo(to), kNoErr);
    EXPECT_STREQ(overlap, "ababcd");
}

}  // namespace
