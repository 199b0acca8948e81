/*
 * Checks the workspace stream, which lists the open windows, at three levels: encoding and
 * decoding in memory, reading of randomly damaged bytes, and saving to and loading from a compound
 * file. Small helpers build the entries and, separately, the bytes expected for them, so that the
 * encoder and decoder are each held to a fixed layout and not merely to one another. Several tests
 * put a stale entry in the output vector before a read, to show that a refusal empties it. The
 * storage tests share a fixture that points XDG_CONFIG_HOME at a scratch folder.
 */
#include "app/workspace_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/as_nobody.h"
#include "tests/toolbox/scratch_folder.h"

#include "app/window_state.h"
#include "platform/compound_file.h"
#include "toolbox/stream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Shifting each value out byte by byte gives little-endian order on any host; 300 becomes 2C 01 00
// 00.
Bytes Words(std::initializer_list<std::uint32_t> words) {
    Bytes out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(w >> (8 * i)));
    return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes GuidBytes(const cClassGuid& g) { return Bytes(g.bytes, g.bytes + 16); }

// The show command decides the length: 32 bytes for a normal window, 48 for a minimised or
// maximised one, which also carries the 1024 by 768 current rectangle.
Bytes Placement(std::uint32_t show, cLongRect normal = {.top = 20, .left = 10, .bottom = 300, .right = 400}) {
    cPlacementRecord r;
    r.normal = normal;
    r.showCommand = show;
    r.current = {.top = 0, .left = 0, .bottom = 768, .right = 1024};
    cMemoryStream stream;
    EXPECT_EQ(WritePlacementRecord(stream, r), kNoErr);
    Bytes out(static_cast<std::size_t>(stream.Bytes().Count()));
    stream.Bytes().Read(0, stream.Bytes().Count(), out.data());
    return out;
}

// Fills the class and the two byte records but leaves the decoded placement, where, at its
// default; that field is checked only on entries that came from a decode.
cWorkspaceEntry Entry(const cClassGuid& guid, std::uint32_t kind, const std::string& text, std::uint32_t show) {
    cWorkspaceEntry e;
    e.classGuid = guid;
    cWindowState state;
    state.kind = kind;
    state.text = text;
    e.state = state.Pack();
    e.placement = Placement(show);
    return e;
}

std::vector<cWorkspaceEntry> TwoPages() {
    return {Entry(kPageWindowClass, 1, "/w/a.htm", kShowNormal), Entry(kLocalSiteWindowClass, 0, "/w", kShowMaximized)};
}

// Each entry is an index, a 16-byte GUID, the state record's size n, the state record and a
// placement record with no size of its own; 0xFFFFFFFF ends the list. For "/w/a.htm" n is 4 + 4 +
// 8 + 1 = 17, and the whole entry takes 4 + 16 + 4 + 17 + 32 = 73 bytes.
Bytes TwoPagesStream() {
    return Words({0}) + GuidBytes(kPageWindowClass) + Words({17, 1, 8}) + Bytes{'/', 'w', '/', 'a', '.', 'h', 't', 'm', 0} +
           Words({0x7F7F7F7F, 1, 10, 20, 400, 300, 1, 0}) +
           Words({1}) + GuidBytes(kLocalSiteWindowClass) + Words({11, 0, 2}) + Bytes{'/', 'w', 0} +
           Words({0x7F7F7F7F, 1, 10, 20, 400, 300, 3, 0, 0, 1024, 768, 0}) + Words({0xFFFFFFFF});
}

bool Decode(const Bytes& bytes, std::vector<cWorkspaceEntry>& entries) {
    // An exact-size heap copy, so that a read past the end is caught.
    Bytes copy(bytes);
    return DecodeWorkspaceStream(copy.data(), copy.size(), entries);
}

// The size check returns from this helper before the loop could index past the shorter vector, but
// the calling test carries on.
void ExpectSameEntries(const std::vector<cWorkspaceEntry>& a, const std::vector<cWorkspaceEntry>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].classGuid, b[i].classGuid) << i;
        EXPECT_EQ(a[i].state, b[i].state) << i;
        EXPECT_EQ(a[i].placement, b[i].placement) << i;
    }
}

// A window with an empty state record is left out and uses up no index: with the untitled one
// placed between the two pages, the second page still gets index 1 and the bytes do not change.
TEST(WorkspaceStream, EncodesEntriesInOrderAndSkipsWindowsWithoutState) {
    EXPECT_EQ(EncodeWorkspaceStream({}), Words({0xFFFFFFFF}));
    EXPECT_EQ(EncodeWorkspaceStream(TwoPages()), TwoPagesStream());

    std::vector<cWorkspaceEntry> entries = TwoPages();
    cWorkspaceEntry untitled;
    untitled.classGuid = kPageWindowClass;
    untitled.placement = Placement(kShowNormal);
    entries.insert(entries.begin() + 1, untitled);
    EXPECT_EQ(EncodeWorkspaceStream(entries), TwoPagesStream());
}

TEST(WorkspaceStream, DecodesWhatWasEncoded) {
    std::vector<cWorkspaceEntry> entries;
    ASSERT_TRUE(Decode(TwoPagesStream(), entries));
    ExpectSameEntries(entries, TwoPages());
    EXPECT_EQ(entries[1].where.showCommand, kShowMaximized);
    EXPECT_EQ(entries[1].where.current.right, 1024);

    // A lone end marker is a valid, empty workspace, and decoding it drops the two entries left
    // from the read above.
    ASSERT_TRUE(Decode(Words({0xFFFFFFFF}), entries));
    EXPECT_TRUE(entries.empty());
}

TEST(WorkspaceStream, EndsAtEitherMarkerAndIgnoresWhatFollows) {
    const Bytes full = TwoPagesStream();
    // The first entry alone, 73 bytes, without an end marker.
    const Bytes first(full.begin(), full.begin() + 4 + 16 + 4 + 17 + 32);
    // The smallest state record, 9 bytes with kind 0 and no text, then a placement record without
    // marker or docking flag. Show command 2 in its fifth word means four more words of current
    // rectangle follow.
    const Bytes older = Words({0}) + GuidBytes(kPageWindowClass) + Words({9, 0, 0}) + Bytes{0} +
                        Words({10, 20, 400, 300, 2, 0, 0, 32, 32});
    struct Case {
        const char* name;
        Bytes stream;
        std::size_t count;
    } cases[] = {
        {"placement marker as index", first + Words({0x7F7F7F7F}), 1},
        {"junk after the end", full + Bytes{1, 2, 3}, 2},
        {"an older placement record", older + Words({0xFFFFFFFF}), 1},
        {"index values not checked", Words({41}) + Bytes(first.begin() + 4, first.end()) + Words({0xFFFFFFFF}), 1},
    };
    for (const Case& c : cases) {
        std::vector<cWorkspaceEntry> entries;
        EXPECT_TRUE(Decode(c.stream, entries)) << c.name;
        EXPECT_EQ(entries.size(), c.count) << c.name;
    }
}

// Nothing is salvaged from a damaged stream: even a cut right after a complete entry is refused,
// because the end marker is then absent.
TEST(WorkspaceStream, RefusesADamagedStreamWhole) {
    const Bytes full = TwoPagesStream();
    std::vector<cWorkspaceEntry> entries;
    // Cut anywhere: inside an index, a GUID, n, a record, a placement record,
    // or just before the end marker.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        entries.assign(1, cWorkspaceEntry{});
        EXPECT_FALSE(Decode(Bytes(full.begin(), full.begin() + cut), entries)) << "cut at " << cut;
        EXPECT_TRUE(entries.empty());
    }

    const Bytes head = Words({0}) + GuidBytes(kPageWindowClass);
    // A complete 32-byte placement record and the end marker, so that in the checks below only n
    // and the bytes it covers can cause a refusal.
    const Bytes tail = Words({0x7F7F7F7F, 1, 0, 0, 1, 1, 1, 0, 0xFFFFFFFF});
    const Bytes atLimit(kMaxWorkspaceRecord, 'x');
    const Bytes overLimit(kMaxWorkspaceRecord + 1, 'x');
    EXPECT_TRUE(Decode(head + Words({kMaxWorkspaceRecord}) + atLimit + tail, entries));
    EXPECT_FALSE(Decode(head + Words({kMaxWorkspaceRecord + 1}) + overLimit + tail, entries));
    // Only 50 + 36 = 86 bytes follow this n of 1000.
    EXPECT_FALSE(Decode(head + Words({1000}) + Bytes(50, 'x') + tail, entries));  // n past the end
    EXPECT_FALSE(Decode(head + Words({0xFFFFFFF0}) + tail, entries));

    Bytes big = full;
    // Zeros after the end marker are ignored, so this stream is sound at the size limit and one
    // more byte is refused for its length alone.
    big.resize(kMaxWorkspaceStream, 0);
    EXPECT_TRUE(Decode(big, entries));
    big.push_back(0);
    EXPECT_FALSE(Decode(big, entries));
    EXPECT_TRUE(entries.empty());
}

// Seeded and bounded: damaged streams of every kind are refused or read,
// never read past their end (the sanitizers watch), and what is read
// encodes back to a stream that reads the same.
TEST(WorkspaceStreamFuzz, DamagedStreamsAreReadSafely) {
    std::mt19937 random(17);
    // Draws from 0 to n - 1, and gives 0 for n = 0, where the remainder would be undefined.
    auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    const cClassGuid guids[] = {kPageWindowClass, kImageWindowClass, kLocalSiteWindowClass};
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<cWorkspaceEntry> source;
        // Up to four entries with texts of 0 to 39 equal letters. The compiler chooses the order
        // in which the arguments draw their numbers, so a given round may hold other data under
        // another compiler, despite the fixed seed.
        for (std::size_t i = 0, n = below(5); i < n; ++i)
            source.push_back(Entry(guids[below(3)], static_cast<std::uint32_t>(below(5)),
                                   std::string(below(40), static_cast<char>('a' + below(26))),
                                   static_cast<std::uint32_t>(1 + below(3))));
        Bytes bytes = EncodeWorkspaceStream(source);
        switch (below(4)) {
            case 0:
                // The new length can be anything from 0 to the full size, so now and then the
                // stream stays whole.
                bytes.resize(below(bytes.size() + 1));
                break;
            case 1: {  // a random length or marker where a number stood
                // Picks a multiple of four. In the first entry the index lies at 0 and n at 20, so
                // both can be hit; later fields may be off these steps because state records vary
                // in length. The offset can also equal the size, and then nothing is overwritten.
                const std::size_t at = below(bytes.size() / 4 + 1) * 4;
                const std::uint32_t values[] = {static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(below(80)),
                                                0x7F7F7F7F, 0xFFFFFFFF, kMaxWorkspaceRecord + 1};
                const std::uint32_t v = values[below(5)];
                for (int k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<unsigned char>(v >> (8 * k));
                break;
            }
            case 2:
                for (std::size_t k = 0, n = 1 + below(4); k < n && !bytes.empty(); ++k)
                    bytes[below(bytes.size())] = static_cast<unsigned char>(random());
                break;
            default:
                // Inserts 0 to 8 copies of one byte, which shifts all the fields after that point.
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(below(bytes.size() + 1)), below(9),
                             static_cast<unsigned char>(random()));
                break;
        }
        std::vector<cWorkspaceEntry> entries;
        if (!Decode(bytes, entries)) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        ++accepted;
        // Decoding does not look inside a state record, so an accepted entry may hold any bytes
        // there, and Unpack has to cope with them.
        for (const cWorkspaceEntry& e : entries) {
            ASSERT_LE(e.state.size(), kMaxWorkspaceRecord);
            Bytes record(e.state);
            cWindowState state;
            state.Unpack(record.data(), record.size());
            ASSERT_LE(state.text.size(), record.size());
        }
        // Entries are compared rather than bytes: index values are not checked on reading and
        // whatever follows the end marker is dropped, so the new stream may differ from the
        // damaged one and still read the same.
        std::vector<cWorkspaceEntry> again;
        ASSERT_TRUE(Decode(EncodeWorkspaceStream(entries), again)) << "round " << round;
        // An entry with no state record is not written again.
        std::erase_if(entries, [](const cWorkspaceEntry& e) { return e.state.empty(); });
        ExpectSameEntries(again, entries);
    }
    EXPECT_GT(accepted, 300);  // the run reaches the reading of entries, not only the refusals
}

TEST(WorkspaceStreamFuzz, PlacementRecordsAndStateRecordsOfAnyLength) {
    std::mt19937 random(1721);
    for (int round = 0; round < 4000; ++round) {
        Bytes bytes(random() % 64);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        // Random bytes would hardly ever form the marker, so about half of the long enough inputs
        // are given it.
        if (bytes.size() >= 4 && random() % 2) bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0x7F;
        // In a record with the marker the show command is the seventh word, at byte 24. Setting it
        // to 1, 2 or 3 makes both lengths of that form come up often.
        if (bytes.size() >= 28 && random() % 2) bytes[24] = static_cast<unsigned char>(1 + random() % 3), bytes[25] = bytes[26] = bytes[27] = 0;

        // A minimal stream straight over the random bytes. ReadBytes checks no bounds and does not
        // move position_ itself, so a request that wrongly got this far would read past the vector
        // instead of being hidden by a check here.
        struct : cStream {
            const Bytes* b;
            FourCC GetKind() const override { return kMemoryStreamKind; }
            ResultCode GetSize(std::int32_t* s) override { return *s = static_cast<std::int32_t>(b->size()), kNoErr; }
            ResultCode WriteBytes(const void*, std::int32_t) override { return kIOErr; }
            ResultCode ReadBytes(void* out, std::int32_t n) override {
                std::memcpy(out, b->data() + position_, static_cast<std::size_t>(n));
                return kNoErr;
            }
        } stream;
        stream.b = &bytes;
        cPlacementRecord r;
        const ResultCode result = ReadPlacementRecord(stream, r);
        ASSERT_TRUE(result == kNoErr || result == kEndOfDataErr);
        ASSERT_LE(stream.GetPosition(), static_cast<std::int32_t>(bytes.size()));
        if (result == kNoErr) {
            // Eight words with the marker or five without, plus four for a current rectangle: an
            // older maximised record ends at 20 + 16 = 36.
            const int expected = (r.versioned ? 32 : 20) + (r.HasCurrentRect() ? 16 : 0);
            ASSERT_EQ(stream.GetPosition(), expected);
        }

        cWindowState state;
        state.Unpack(bytes.data(), bytes.size());
        // Kind, length and the closing NUL take 9 bytes, so a shorter block has no room for text
        // and a longer one has room for its size less 9.
        if (bytes.size() < 9) {
            ASSERT_TRUE(state.text.empty());
        } else {
            ASSERT_LE(state.text.size(), bytes.size() - 9);
        }
    }
}

// A scratch configuration home for the workspace file.
class WorkspaceStorageTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so the earlier value is kept here and put back
    // in TearDown for whatever test runs next.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        // A variable that was set but empty ends up unset, which the XDG base directory rules
        // treat alike.
        if (old_.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    }
    ScratchFolder dir_;
    std::string old_;
};

TEST_F(WorkspaceStorageTest, SavedWorkspaceLoadsBack) {
    const std::string path = WorkspaceFilePath();
    EXPECT_EQ(path, dir_.Path() + "/quillet/QuilletSettings.hws");
    cWorkspaceStorage storage(path);
    std::vector<cWorkspaceEntry> entries;
    EXPECT_EQ(storage.Load(entries), cWorkspaceStorage::LoadStatus::kNone);

    ASSERT_TRUE(storage.Save(TwoPages()));  // makes the folder
    std::vector<unsigned char> stream;
    // Reads the stream by its literal name, without Load, so that a change of name or layout made
    // in both Save and Load would still be noticed.
    ASSERT_EQ(platform::CompoundFile::ReadStream(path, "WrkSpcSettings.dat", stream, 1 << 20),
              platform::CompoundFile::ReadStatus::kOk);
    EXPECT_EQ(stream, TwoPagesStream());
    ASSERT_EQ(storage.Load(entries), cWorkspaceStorage::LoadStatus::kLoaded);
    ExpectSameEntries(entries, TwoPages());

    // Over an existing file an empty list is really written: the load then reports kLoaded with no
    // entries, not kNone.
    ASSERT_TRUE(storage.Save({}));
    ASSERT_EQ(storage.Load(entries), cWorkspaceStorage::LoadStatus::kLoaded);
    EXPECT_TRUE(entries.empty());
}

// Closing with no window open writes nothing where there was no workspace
// yet, and the next start finds none, as it would an empty one.
TEST_F(WorkspaceStorageTest, NoWindowsAndNoFileLeaveTheDiskAlone) {
    cWorkspaceStorage storage(WorkspaceFilePath());
    ASSERT_TRUE(storage.Save({}));
    EXPECT_FALSE(platform::CompoundFile::Exists(storage.Path()));
    std::vector<cWorkspaceEntry> entries(1);
    EXPECT_EQ(storage.Load(entries), cWorkspaceStorage::LoadStatus::kNone);
    EXPECT_TRUE(entries.empty());
}

TEST_F(WorkspaceStorageTest, RefusesEveryFileThatIsNoSoundWorkspace) {
    const Bytes good = TwoPagesStream();
    // Drops just the 4-byte end marker.
    const Bytes cut(good.begin(), good.end() - 4);
    Bytes big = good;
    big.resize(kMaxWorkspaceStream + 1);
    auto compound = [&](const std::string& name, const char* stream, const Bytes& bytes) {
        const std::string path = dir_.File(name);
        EXPECT_TRUE(platform::CompoundFile::WriteStream(path, stream, bytes.data(), bytes.size()));
        return path;
    };
    // Each file fails in one way: no compound file, sound data under another stream name, no end
    // marker, too long a stream, and a state record of 0x10001 bytes that is there in full. All
    // give kRefused, which stays distinct from the kNone of an absent file.
    const std::string refused[] = {
        dir_.Write("text.hws", "not a compound file"),
        compound("other.hws", "Settings.dat", good),
        compound("cut.hws", kWorkspaceStreamName, cut),
        compound("big.hws", kWorkspaceStreamName, big),
        compound("huge-record.hws", kWorkspaceStreamName,
                 Words({0}) + GuidBytes(kPageWindowClass) + Words({0x10001}) + Bytes(0x10001, 'a') + Placement(1) +
                     Words({0xFFFFFFFF})),
    };
    for (const std::string& path : refused) {
        std::vector<cWorkspaceEntry> entries(1);
        EXPECT_EQ(cWorkspaceStorage(path).Load(entries), cWorkspaceStorage::LoadStatus::kRefused) << path;
        EXPECT_TRUE(entries.empty()) << path;
    }
}

TEST_F(WorkspaceStorageTest, FailedSaveKeepsThePreviousFileAndSaysSoOnce) {
    cWorkspaceStorage storage(WorkspaceFilePath());
    ASSERT_TRUE(storage.Save(TwoPages()));
    const std::string folder = dir_.Path() + "/quillet";
    ASSERT_EQ(::chmod(storage.Path().c_str(), 0644), 0);
    // Mode 0555 forbids creating or replacing files in the folder. Root is not held by such bits,
    // so the save runs inside the AsNobody scope.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    testing::internal::CaptureStderr();
    {
        AsNobody nobody;
        // Saves an empty list so that a save that got through would show: the load below would
        // then find no entries instead of the two pages.
        EXPECT_FALSE(storage.Save({}));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ::chmod(folder.c_str(), 0700);
    // One newline means one message, and it must name the file.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(storage.Path()), std::string::npos) << said;
    std::vector<cWorkspaceEntry> entries;
    ASSERT_EQ(storage.Load(entries), cWorkspaceStorage::LoadStatus::kLoaded);
    ExpectSameEntries(entries, TwoPages());
}

}  // namespace
