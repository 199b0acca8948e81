/*
 * Pins the byte layouts of window state, class GUIDs and placement records by comparing them with
 * bytes written out by hand. State blocks go straight through Pack and Unpack, while placement
 * records pass through a memory stream: Written turns a record into bytes and StreamOf makes bytes
 * readable again. The reading tests first fill the target with odd values, so a field left alone
 * can be told from one that was set.
 */
#include "app/window_state.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/class_guid.h"
#include "app/placement_record.h"
#include "toolbox/stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A packed block is a 4-byte little-endian kind, a 4-byte length, the text and one NUL that the
// length does not count. So "abc" gives 4 + 4 + 3 + 1 = 12 bytes with length 3, and an empty text
// still takes 9.
TEST(WindowState, PackLaysOutKindLengthTextAndNul) {
    struct Case {
        std::uint32_t kind;
        std::string text;
        std::string packed;
    } cases[] = {
        {1, "abc", std::string("\x01\0\0\0\x03\0\0\0abc\0", 12)},
        {0, "", std::string("\0\0\0\0\0\0\0\0\0", 9)},
        {0x04030201, std::string("a\0b", 3), std::string("\x01\x02\x03\x04\x03\0\0\0a\0b\0", 12)},
    };
    for (const Case& c : cases) {
        cWindowState state;
        state.kind = c.kind;
        state.text = c.text;
        EXPECT_EQ(state.Pack(), B(c.packed)) << c.text;
    }
}

// The text is taken only if 8 + L + 1 fits in the block. In 14 bytes L = 5 just fits; L = 6 needs
// 15, so the text becomes empty while the kind is still read. For L = 0xFFFFFFFF the same sum
// would wrap to 8 in 32-bit arithmetic and seem to fit.
TEST(WindowState, UnpackTakesTheTextOnlyWhenTheBlockHoldsIt) {
    struct Case {
        std::string block;
        std::uint32_t kind;
        std::string text;
    } cases[] = {
        {std::string("\x02\0\0\0\x05\0\0\0/a.ht\0", 14), 2, "/a.ht"},
        {std::string("\x01\0\0\0\x05\0\0\0/a\0ht\0", 14), 1, "/a"},            // a NUL inside
        {std::string("\x01\0\0\0\x05\0\0\0/a.ht", 13), 1, ""},                 // no room for the NUL
        {std::string("\x01\0\0\0\x06\0\0\0/a.ht\0", 14), 1, ""},               // L past the block
        {std::string("\x01\0\0\0\xff\xff\xff\xff/a.ht\0", 14), 1, ""},         // L near 4 GiB
        {std::string("\x01\0\0\0\x00\0\0\0/a.ht\0", 14), 1, ""},               // L = 0
        {std::string("\x01\0\0\0\x02\0\0\0/a.ht\0", 14), 1, "/a"},             // fewer than the block has
        {std::string("\x07\0\0\0\0\0\0", 7), 7, ""},                           // too short for L
        {std::string("\x07\0", 2), 0, ""},
    };
    for (const Case& c : cases) {
        cWindowState state;
        state.kind = 99;
        state.text = "old";
        state.Unpack(c.block.data(), c.block.size());
        EXPECT_EQ(state.kind, c.kind) << testing::PrintToString(c.block);
        EXPECT_EQ(state.text, c.text) << testing::PrintToString(c.block);
    }
    // A null block of size 0 leaves both fields as they were, unlike the 2-byte block above, which
    // resets them to 0 and empty.
    cWindowState kept;
    kept.kind = 4;
    kept.text = "/x.htm";
    kept.Unpack(nullptr, 0);
    EXPECT_EQ(kept.kind, 4u);
    EXPECT_EQ(kept.text, "/x.htm");
}

TEST(ClassGuid, BytesFollowTheStandardLayoutAndPrintAsWritten) {
    EXPECT_EQ(FormatClassGuid(kPageWindowClass), "{7b9491f5-546b-11d0-a60d-00a024ce4469}");
    EXPECT_EQ(FormatClassGuid(kIID_IFrameDocking), "{88740130-9666-11cf-9ab5-0020af324dae}");
    // The first three GUID fields are stored little-endian and the last eight bytes in printed
    // order, so 7b9491f5 begins the array as f5 91 94 7b while a60d stays a6 0d.
    const unsigned char page[16] = {0xf5, 0x91, 0x94, 0x7b, 0x6b, 0x54, 0xd0, 0x11,
                                    0xa6, 0x0d, 0x00, 0xa0, 0x24, 0xce, 0x44, 0x69};
    EXPECT_EQ(Bytes(kPageWindowClass.bytes, kPageWindowClass.bytes + 16), Bytes(page, page + 16));
    EXPECT_FALSE(kLocalSiteWindowClass == kFtpSiteWindowClass);
    EXPECT_TRUE(cClassGuid{}.IsNull());
}

// The values of a record as 32-bit little-endian words.
Bytes Words(std::initializer_list<std::uint32_t> words) {
    Bytes out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(w >> (8 * i)));
    return out;
}

Bytes Written(const cPlacementRecord& record) {
    cMemoryStream stream;
    EXPECT_EQ(WritePlacementRecord(stream, record), kNoErr);
    const cDynArray& a = stream.Bytes();
    Bytes out(static_cast<std::size_t>(a.Count()));
    a.Read(0, a.Count(), out.data());
    return out;
}

// A memory stream holding the bytes, at its start.
struct StreamOf : cMemoryStream {
    explicit StreamOf(const std::vector<unsigned char>& bytes) {
        EXPECT_EQ(Write(bytes.data(), static_cast<std::int32_t>(bytes.size())), kNoErr);
        SetPosition(0);
    }
};

// On the stream a rectangle goes left, top, right, bottom, though cLongRect lists top first. A
// normal window takes 8 words, or 32 bytes; a maximised or minimised one adds its current
// rectangle before the docking flag, which makes 48 bytes.
TEST(PlacementRecord, WritesEightValuesOrTwelveWithTheCurrentRectangle) {
    cPlacementRecord r;
    r.normal = {.top = 20, .left = 10, .bottom = 300, .right = 400};
    r.current = {.top = -4, .left = -4, .bottom = 700, .right = 1000};
    r.versioned = false;  // not looked at: a new record always has the marker
    EXPECT_EQ(Written(r), Words({0x7F7F7F7F, 1, 10, 20, 400, 300, 1, 0}));
    r.showCommand = kShowMaximized;
    EXPECT_EQ(Written(r), Words({0x7F7F7F7F, 1, 10, 20, 400, 300, 3, 0xFFFFFFFC, 0xFFFFFFFC, 1000, 700, 0}));
    r.showCommand = kShowMinimized;
    r.dockingFlag = 5;
    EXPECT_EQ(Written(r).size(), 48u);
}

// The first word selects the form. If it is 0x7F7F7F7F, a version word of any value follows and a
// docking flag ends the record. Otherwise that word is already the left edge, as with -5, and
// there is no flag to read.
TEST(PlacementRecord, ReadsBothFormsAndAnOlderRecordKeepsTheDockingFlag) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool versioned;
        std::uint32_t show;
        cLongRect normal;
        std::uint32_t docking;  // the record held 9 before
    } cases[] = {
        {"normal", Words({0x7F7F7F7F, 1, 10, 20, 400, 300, 1, 0}), true, 1, {20, 10, 300, 400}, 0},
        {"any version", Words({0x7F7F7F7F, 77, 1, 2, 3, 4, 1, 6}), true, 1, {2, 1, 4, 3}, 6},
        {"minimised", Words({0x7F7F7F7F, 1, 1, 2, 3, 4, 2, 9, 9, 9, 9, 0}), true, 2, {2, 1, 4, 3}, 0},
        {"older", Words({10, 20, 400, 300, 1}), false, 1, {20, 10, 300, 400}, 9},
        {"older maximised", Words({-5u, 20, 400, 300, 3, 0, 0, 800, 600}), false, 3, {20, -5, 300, 400}, 9},
    };
    for (const Case& c : cases) {
        cPlacementRecord r;
        r.dockingFlag = 9;
        StreamOf stream(c.bytes);
        EXPECT_EQ(ReadPlacementRecord(stream, r), kNoErr) << c.name;
        // The reader must stop exactly at the record's end, because in a workspace stream the next
        // entry follows at once.
        EXPECT_EQ(stream.GetPosition(), static_cast<std::int32_t>(c.bytes.size())) << c.name;
        EXPECT_EQ(r.versioned, c.versioned) << c.name;
        EXPECT_EQ(r.showCommand, c.show) << c.name;
        EXPECT_EQ(r.normal, c.normal) << c.name;
        EXPECT_EQ(r.dockingFlag, c.docking) << c.name;

        // Every shorter record runs out of data.
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            StreamOf shorter(Bytes(c.bytes.begin(), c.bytes.begin() + cut));
            cPlacementRecord s;
            EXPECT_EQ(ReadPlacementRecord(shorter, s), kEndOfDataErr) << c.name << " cut at " << cut;
        }
    }
}

TEST(PlacementRecord, WrittenRecordReadsBack) {
    for (std::uint32_t show : {1u, 2u, 3u}) {
        cPlacementRecord r;
        r.normal = {.top = 7, .left = -3, .bottom = 480, .right = 640};
        r.showCommand = show;
        r.current = {.top = 1, .left = 2, .bottom = 3, .right = 4};
        StreamOf stream(Written(r));
        cPlacementRecord back;
        back.dockingFlag = 1;
        ASSERT_EQ(ReadPlacementRecord(stream, back), kNoErr);
        EXPECT_EQ(back.normal, r.normal);
        EXPECT_EQ(back.showCommand, show);
        // A normal window's current rectangle is not written, so for show 1 there is nothing to
        // compare.
        if (show != 1) {
            EXPECT_EQ(back.current, r.current);
        }
        EXPECT_EQ(back.dockingFlag, 0u);
    }
}

}  // namespace
