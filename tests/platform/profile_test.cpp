/*
 * Runs platform::Profile, a store of settings in ini form, against real files in a temporary
 * folder. The tests write a file or start without one, change values through a Profile, and
 * compare what it returns or the bytes on disk. Changes stay in memory until Flush writes them,
 * and Changed tells whether some are still waiting. Callers pass Windows-1252 text while the file
 * holds UTF-8, and names match whatever their letter case. The last test leaves files alone and
 * checks how the default path follows the environment.
 */
#include "platform/profile.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/as_nobody.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, not a literal, because mkdtemp puts the real name over the X's in
        // place.
        char name[] = "/tmp/quillet-profile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    // FailedWriteKeepsTheOldFile takes write permission from the folder and may stop before
    // returning it. Without the chmod its contents could then not be deleted.
    void TearDown() override {
        ::chmod(dir_.c_str(), 0700);
        // FTW_DEPTH visits contents before their folder, so remove finds each folder empty.
        // FTW_PHYS keeps the walk from following links, so a link is removed and not what it
        // points to.
        nftw(dir_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }
    std::string File(const std::string& name) const { return dir_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that closes at the end of the statement, so the text is in the
        // file before the path is returned.
        std::ofstream(File(name), std::ios::binary) << text;
        return File(name);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int FileCount() const {
        // nftw takes a plain function pointer without user data, so the lambda cannot capture and
        // counts in a static, which has to be reset on each call.
        static int count;
        count = 0;
        nftw(dir_.c_str(), [](const char*, const struct stat*, int type, struct FTW*) {
            if (type == FTW_F) ++count;
            return 0;
        }, 16, FTW_PHYS);
        return count;
    }
    std::string dir_;
};

// Written by hand, with what the rules must get right.
const char kHandWritten[] =
    "; Quillet's settings\n"
    "[Output]\n"
    "Author = Smith, John\n"
    "Ext=  \"htm\"  \n"
    "Folder=C:\\Pages\\My Site\\\n"
    "Note=100% sure, \"really\"\n"
    "Quoted='it''s'\n"
    "Mixed=\"open'\n"
    "Padded=\"  two blanks  \"\n"
    "Empty=\n"
    "Number=  -42abc\n"
    "Letters=abc\n"
    "Plus=+7\n"
    "Huge=99999999999\n"
    "\n"
    "[Unknown Section]\n"
    "whatever = kept as it is\n"
    "a line without an equals sign\n"
    "# a comment = not a key\n"
    "\n"
    "[images]\n"
    "IMAGE FOLDER=/home/j\xC3\xB6rg/Bilder\n"
    "Bytes=BADAPP\n";

TEST_F(ProfileTest, ReadsTheRulesHardCases) {
    const platform::Profile profile(Write("quillet.ini", kHandWritten));
    // Blanks around a value go first, then one pair of matching quotes. So "htm" loses its quotes,
    // 'it''s' loses just the outer two, and "open' keeps both because its ends differ.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } strings[] = {
        {"Output", "author", "Smith, John"},
        {"OUTPUT", "Ext", "htm"},
        {"Output", "Folder", "C:\\Pages\\My Site\\"},
        {"Output", "Note", "100% sure, \"really\""},
        {"Output", "Quoted", "it''s"},
        {"Output", "Mixed", "\"open'"},
        {"Output", "Padded", "  two blanks  "},
        {"Output", "Empty", ""},
        {"Unknown Section", "Whatever", "kept as it is"},
        {"Images", "Image folder", "/home/j\xF6rg/Bilder"},  // Windows-1252 in the interface
        {"Output", "Missing", "default"},
        {"Missing", "Author", "default"},
        {"Unknown Section", "# a comment", "default"},
        {"Unknown Section", "a line without an equals sign", "default"},
    };
    for (const Case& c : strings)
        EXPECT_EQ(profile.GetString(c.section, c.key, "default"), c.expected) << c.section << "/" << c.key;

    // The default of 5 is for a missing key only. A key that is present but has no number gives 0,
    // reading stops at the first character that is not a digit (-42abc gives -42), and a value too
    // large is held at 2147483647.
    struct IntCase {
        const char* key;
        int expected;
    } ints[] = {{"Number", -42}, {"Letters", 0}, {"Empty", 0}, {"Plus", 7},
                {"Huge", 2147483647}, {"Missing", 5}};
    for (const IntCase& c : ints) EXPECT_EQ(profile.GetInt("Output", c.key, 5), c.expected) << c.key;

    std::vector<unsigned char> bytes;
    ASSERT_TRUE(profile.GetBinary("Images", "Bytes", bytes));
    // Each byte is two letters, A to P for 0 to 15, with the low half first: BA is 1 + 0 * 16 =
    // 0x01, DA is 0x03 and PP is 0xFF.
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x01, 0x03, 0xFF}));
    EXPECT_FALSE(profile.GetBinary("Output", "Ext", bytes));  // not letters A to P
    EXPECT_FALSE(profile.GetBinary("Output", "Missing", bytes));
    EXPECT_EQ(profile.Keys("UNKNOWN SECTION"), (std::vector<std::string>{"whatever"}));
    EXPECT_FALSE(profile.Changed());
}

TEST_F(ProfileTest, WritesBackByteForByteButTheChangedLines) {
    const std::string path = Write("quillet.ini", kHandWritten);
    platform::Profile profile(path);
    // The same values again change nothing, however they were written.
    profile.WriteString("Output", "Author", "Smith, John");
    profile.WriteString("Output", "Ext", "htm");
    profile.WriteInt("Output", "Plus", 7);
    EXPECT_FALSE(profile.Changed());

    // A changed line keeps the file's spelling of the key, but the blanks around the equals sign
    // go: "Author = Smith, John" becomes "Author=Doe, Jane".
    profile.WriteString("output", "AUTHOR", "Doe, Jane");
    profile.WriteInt("Output", "Number", 12);
    profile.WriteString("Output", "New key", "at the end of its section");
    profile.WriteString("Images", "Image folder", "/home/j\xF6rg/Pictures");
    // Low half first again: 0x10 is written as AB and 0x02 as CA.
    profile.WriteBinary("Images", "Bytes", "\x10\x02", 2);
    profile.WriteInt("Environment", "Running", 1);
    ASSERT_TRUE(profile.Changed());
    ASSERT_TRUE(profile.Flush());
    EXPECT_FALSE(profile.Changed());

    // The expected text is the input with only the touched lines edited, so comments, odd lines
    // and spacing elsewhere must come back exactly.
    std::string expected = kHandWritten;
    auto replace = [&expected](const std::string& from, const std::string& to) {
        const std::size_t at = expected.find(from);
        // A failed ASSERT leaves only the lambda, so the later replacements and the comparison
        // still run.
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    replace("Author = Smith, John\n", "Author=Doe, Jane\n");
    replace("Number=  -42abc\n", "Number=12\n");
    // A new key goes after the last line with text in its section, ahead of the blank line that
    // parts it from the next.
    replace("Huge=99999999999\n", "Huge=99999999999\nNew key=at the end of its section\n");
    replace("IMAGE FOLDER=/home/j\xC3\xB6rg/Bilder\n", "IMAGE FOLDER=/home/j\xC3\xB6rg/Pictures\n");
    // A new section goes to the end of the file with a blank line before it.
    replace("Bytes=BADAPP\n", "Bytes=ABCA\n\n[Environment]\nRunning=1\n");
    EXPECT_EQ(Read(path), expected);

    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FileCount(), 1);  // no temporary file left behind
}

TEST_F(ProfileTest, ValuesReadBackAsWritten) {
    // Mostly values that a plain write would spoil, since reading strips outer blanks and one pair
    // of quotes.
    const char* values[] = {"  outer blanks  ", "\"quoted\"", "'single'", "\"", "a=b;c", "tab\tinside", ""};
    const std::string path = File("quillet.ini");
    {
        // Lives only in this block, so the values compared below come from the file and not from
        // its memory.
        platform::Profile profile(path);
        for (int i = 0; i < 7; ++i) profile.WriteString("Values", std::to_string(i), values[i]);
        // Each break character turns into one blank, so "\n" leaves one and "\r\n" leaves two.
        profile.WriteString("Values", "lines", "one\ntwo\r\n[Injected]");
        ASSERT_TRUE(profile.Flush());
    }
    const platform::Profile profile(path);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(profile.GetString("Values", std::to_string(i), "?"), values[i]);
    // A line break cannot start a section of its own.
    EXPECT_EQ(profile.GetString("Values", "lines", "?"), "one two  [Injected]");
    EXPECT_EQ(profile.Keys("Injected").size(), 0u);
}

TEST_F(ProfileTest, NewProfileAndFolderAreMadePrivate) {
    const std::string path = File("config/quillet/quillet.ini");
    platform::Profile profile(path);
    // The default of -1 shows that a missing file reads as having no keys, and cannot be confused
    // with the 0 written next.
    EXPECT_EQ(profile.GetInt("Environment", "Running", -1), -1);
    profile.WriteInt("Environment", "Running", 0);
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(Read(path), "[Environment]\nRunning=0\n");
    struct stat st;
    ASSERT_EQ(::stat(File("config/quillet").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ProfileTest, DeletesKeysAndSectionsAndKeepsLineEnds) {
    const std::string path = Write("quillet.ini",
                                   "[A]\r\nx=1\r\ny=2\r\n; note\r\n\r\n[B]\r\nz=3\r\n[a]\r\nx=again\r\n");
    platform::Profile profile(path);
    // [A] and [a] count as one section here, so both x=1 and x=again go, while the emptied second
    // header stays.
    profile.DeleteKey("a", "X");
    EXPECT_EQ(profile.GetString("A", "x", "gone"), "gone");  // the later copy is gone too
    profile.DeleteSection("B");
    // Added to the first of the two sections, after its comment line, and with the "\r\n" that the
    // file uses.
    profile.WriteInt("A", "w", 4);
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(Read(path), "[A]\r\ny=2\r\n; note\r\nw=4\r\n\r\n[a]\r\n");
}

TEST_F(ProfileTest, FollowsALinkToTheFileItNames) {
    const std::string real = Write("real.ini", "[A]\nx=1\n");
    ASSERT_EQ(::symlink(real.c_str(), File("quillet.ini").c_str()), 0);
    platform::Profile profile(File("quillet.ini"));
    profile.WriteInt("A", "x", 2);
    ASSERT_TRUE(profile.Flush());
    EXPECT_EQ(Read(real), "[A]\nx=2\n");
    struct stat st;
    // lstat looks at the link itself, so this fails if Flush put a regular file in the link's
    // place.
    ASSERT_EQ(::lstat(File("quillet.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(ProfileTest, FailedWriteKeepsTheOldFile) {
    const std::string old = "[A]\nx=1\n";
    const std::string path = Write("quillet.ini", old);
    platform::Profile profile(path);
    profile.WriteInt("A", "x", 2);
    // Without write permission on the folder no file can be created or renamed in it. Root is not
    // bound by mode bits, hence the AsNobody object around Flush.
    ASSERT_EQ(::chmod(dir_.c_str(), 0500), 0);
    {
        AsNobody nobody;
        EXPECT_FALSE(profile.Flush());
    }
    // The change is still pending after the failure, so the second Flush can write it without
    // another WriteInt.
    EXPECT_TRUE(profile.Changed());
    EXPECT_EQ(Read(path), old);
    EXPECT_EQ(FileCount(), 1);

    ASSERT_EQ(::chmod(dir_.c_str(), 0700), 0);
    EXPECT_TRUE(profile.Flush());
    EXPECT_EQ(Read(path), "[A]\nx=2\n");
}

TEST_F(ProfileTest, AFileThatCannotBeReadIsNeverReplaced) {
    // A folder at this path makes reading fail in a way that differs from a missing file, which
    // would simply count as empty.
    ASSERT_EQ(::mkdir(File("quillet.ini").c_str(), 0700), 0);
    platform::Profile profile(File("quillet.ini"));
    profile.WriteInt("A", "x", 1);
    EXPECT_FALSE(profile.Flush());
}

TEST(ProfilePath, FollowsTheConfigurationHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv and unsetenv may invalidate what getenv returned. Afterwards saved
    // serves only to tell a variable that was unset from an empty one.
    const std::string keep = saved ? saved : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    struct Case {
        const char* value;  // null: unset
        std::string expected;
    } cases[] = {{"/x/conf", "/x/conf/quillet/quillet.ini"},
                 {"relative", home + "/.config/quillet/quillet.ini"},
                 {nullptr, home + "/.config/quillet/quillet.ini"}};
    for (const Case& c : cases) {
        if (c.value)
            ::setenv("XDG_CONFIG_HOME", c.value, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(platform::Profile::DefaultPath(), c.expected) << (c.value ? c.value : "unset");
    }
    if (saved)
        ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
