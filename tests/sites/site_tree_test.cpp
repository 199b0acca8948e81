// The local site window's tree: what a folder lists and in which order,
// how an item splits into a document and an anchor, the names handed on to
// the program, and the window's workspace record.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/window_state.h"
#include "platform/drag.h"
#include "platform/windows.h"
#include "toolbox/clipboard.h"
#include "sites/site_frame.h"

namespace {

// Builds small sites in a temporary folder and checks how the tree lists them, splits its items
// and passes their names on, and how the site window records its folder and drags items. The
// folder object creates a directory of its own and removes it when it goes out of scope, so tests
// do not see each other's files. Two helpers read the tree: one flattens it into lines that can be
// compared at once, the other finds a child by name. A null parent stands for the top level in
// both.
class Folder {
public:
    Folder() {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/quillet-site-XXXXXX";
        if (mkdtemp(name)) path_ = name;
    }
    // Removes the folder with all it contains. Links inside are deleted without being followed, so
    // their targets are not touched through them.
    ~Folder() { static_cast<void>(std::system(("rm -rf '" + path_ + "'").c_str())); }
    const std::string& Path() const { return path_; }
    // Binary mode writes the text byte for byte, and the name may hold unusual characters such as
    // a line break.
    void File(const std::string& name, const std::string& text = "") const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << text;
    }
    void Dir(const std::string& name) const { mkdir((path_ + "/" + name).c_str(), 0700); }

private:
    std::string path_;
};

// "KIND DATA NAME" per item in tree order, children indented.
std::vector<std::string> Listing(cSiteTreeCtrl& tree, cSiteTreeCtrl::Item parent = nullptr, int depth = 0) {
    std::vector<std::string> out;
    for (cSiteTreeCtrl::Item item : tree.Children(parent)) {
        // Two spaces per level show the nesting, so an anchor under a page starts with two spaces.
        out.push_back(std::string(static_cast<std::size_t>(depth) * 2, ' ') +
                      SiteKindName(SiteKindOfImage(tree.ImageOf(item))) + ' ' + std::to_string(tree.DataOf(item)) +
                      ' ' + tree.Name(item));
        for (const std::string& line : Listing(tree, item, depth + 1)) out.push_back(line);
    }
    return out;
}

// Looks only at direct children, not deeper, and returns null when no name matches exactly.
cSiteTreeCtrl::Item Find(cSiteTreeCtrl& tree, cSiteTreeCtrl::Item parent, const std::string& name) {
    for (cSiteTreeCtrl::Item item : tree.Children(parent))
        if (tree.Name(item) == name) return item;
    return nullptr;
}

using Lines = std::vector<std::string>;

TEST(SiteTree, FoldersFirstThenFilesThenTheRestEachByName) {
    Folder f;
    // Anchors keep the order of the document: "two" stays before "three", which sorting would
    // reverse.
    f.File("a.htm", "<A NAME=one><A NAME=two><A NAME=three>");
    f.File("b.gif");
    f.File("c.txt");
    f.Dir("img");
    f.File("B.HTML");
    f.File("_u.jpg");
    f.File("Z.bmp");
    f.File("a.SHTML");
    // Missing from the expected list, because names that begin with a dot are not shown.
    f.File(".hidden.htm");
    f.Dir("Docs");
    // A pipe with a page's name is listed under "other": what the entry is comes before its
    // extension.
    mkfifo((f.Path() + "/pipe.htm").c_str(), 0600);
    symlink((f.Path() + "/gone").c_str(), (f.Path() + "/dangling").c_str());
    // A link is judged by its target, so this one sorts among the folders while the dangling one
    // goes to the end.
    symlink((f.Path() + "/img").c_str(), (f.Path() + "/link").c_str());
    cSiteTreeCtrl tree;
    tree.Initialize(f.Path());
    tree.ExploreDirectory(tree.Root(), nullptr, 0);
    // Letters fold to lower case, then bytes decide: "_" (0x5F) sorts
    // before the letters once they are folded.
    EXPECT_EQ(Listing(tree), (Lines{"folder 2 Docs", "folder 2 img", "folder 2 link", "image 1 _u.jpg",
                                    "page 1 a.htm", "  anchor 0 one", "  anchor 0 two", "  anchor 0 three",
                                    "page 1 a.SHTML", "image 1 b.gif", "page 1 B.HTML", "file 1 c.txt",
                                    "image 1 Z.bmp", "other 0 dangling", "other 0 pipe.htm"}));
}

// Only the last extension counts, in either case: "a.htm.bak" is a plain file, and so is "htm",
// which has no dot.
TEST(SiteTree, KindOfAFileByItsName) {
    struct Case {
        const char* name;
        SiteKind kind;
    } cases[] = {
        {"a.htm", SiteKind::Page},    {"A.HTML", SiteKind::Page},   {"x.shtml", SiteKind::Page},
        {"b.gif", SiteKind::Image},   {"b.JPEG", SiteKind::Image},  {"b.jpg", SiteKind::Image},
        {"b.bmp", SiteKind::Image},   {"c.txt", SiteKind::File},    {"htm", SiteKind::File},
        {"a.htm.bak", SiteKind::File}, {"movie.mov", SiteKind::File},
    };
    for (const Case& c : cases) EXPECT_EQ(SiteKindOfFileName(c.name), c.kind) << c.name;
}

TEST(SiteTree, AnAnchorKeepsItsPageAndNameApart) {
    Folder f;
    // These names would be misread if the item's path were joined and split again at slashes, dots
    // or number signs.
    f.File("index.htm", "<A NAME=\"a/b\"><A NAME=\"..\"><A NAME=\"x#y\">");
    f.Dir("img");
    cSiteTreeCtrl tree;
    tree.Initialize(f.Path());
    tree.ExploreDirectory(tree.Root(), nullptr, 0);
    cSiteTreeCtrl::Item page = Find(tree, nullptr, "index.htm");
    ASSERT_NE(page, nullptr);
    const std::string pagePath = f.Path() + "/index.htm";
    for (const char* anchor : {"a/b", "..", "x#y"}) {
        std::string document, name;
        ASSERT_TRUE(tree.SplitItemPath(Find(tree, page, anchor), document, name)) << anchor;
        EXPECT_EQ(document, pagePath);
        EXPECT_EQ(name, anchor);
    }
    // Starts with leftover text to prove that the name is emptied for a page and not just left
    // alone.
    std::string document, name = "stale";
    EXPECT_TRUE(tree.SplitItemPath(page, document, name));
    EXPECT_EQ(document, pagePath);
    EXPECT_EQ(name, "");
    // A folder is no document and null is no item, so both are refused.
    EXPECT_FALSE(tree.SplitItemPath(Find(tree, nullptr, "img"), document, name));
    EXPECT_FALSE(tree.SplitItemPath(nullptr, document, name));
}

// The program takes Windows-1252 names, so UTF-8 C3 A9 becomes the single byte E9. A character
// without such a byte is refused, and so is input that is not valid UTF-8.
TEST(SiteTree, NamesThatCannotBeHandedOnAreRefused) {
    std::string path, anchor;
    EXPECT_EQ(SitePathsForProgram("/s/caf\xC3\xA9.htm", "top", path, anchor), kNoErr);
    EXPECT_EQ(path, "/s/caf\xE9.htm");
    EXPECT_EQ(anchor, "top");
    EXPECT_EQ(SitePathsForProgram("/s/\xE6\x97\xA5.htm", "", path, anchor), kParamErr);  // no such byte
    // A refusal also clears the path, so the result of the earlier call cannot be used by mistake.
    EXPECT_EQ(path, "");
    EXPECT_EQ(SitePathsForProgram("/s/\xE9.htm", "", path, anchor), kParamErr);  // not UTF-8
    // The slash counts: 1 + 255 is 256 bytes and too long, while 1 + 254 is 255 and just fits.
    EXPECT_EQ(SitePathsForProgram("/" + std::string(255, 'd'), "", path, anchor), kParamErr);
    EXPECT_EQ(SitePathsForProgram("/" + std::string(254, 'd'), "", path, anchor), kNoErr);
    EXPECT_EQ(SitePathsForProgram("/a.htm", std::string(256, 'n'), path, anchor), kParamErr);
}

TEST(SiteTree, TextShownForAName) {
    using platform::FolderTree;
    EXPECT_EQ(FolderTree::DisplayText("x y.htm"), "x y.htm");
    EXPECT_EQ(FolderTree::DisplayText("\xE6\x97\xA5.htm"), "\xE6\x97\xA5.htm");
    // A lone E9 is not valid UTF-8, so it is read as Windows-1252 and shown as the two bytes C3
    // A9.
    EXPECT_EQ(FolderTree::DisplayText("caf\xE9"), "caf\xC3\xA9");  // Windows-1252
    // Control characters appear as a backslash, x and two hex digits, so a line break cannot split
    // the label. Angle brackets stay as they are.
    EXPECT_EQ(FolderTree::DisplayText("a\nb\x7F<b>"), "a\\x0Ab\\x7F<b>");
}

// Trailing and doubled slashes and "." disappear, ".." removes the folder before it, and at the
// root it has nothing to remove.
TEST(SiteTree, FolderAnswersAreClean) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a/b/", "/a/b"}, {"/a/./b", "/a/b"}, {"/a/x/../b", "/a/b"}, {"//a//b", "/a/b"}, {"/", "/"}, {"/..", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::CleanFolderPath(c.in), c.out) << c.in;
    // With a null buffer, getcwd allocates the string itself, so it is freed below. A relative
    // folder must resolve against this directory.
    char* here = getcwd(nullptr, 0);
    EXPECT_EQ(platform::CleanFolderPath("site/"), platform::CleanFolderPath(std::string(here) + "/site"));
    free(here);
}

TEST(SiteFrame, TheFolderIsItsRecordComparedExactly) {
    platform::MainWindow main;
    CSiteFrame frame(main, "/home/u/site");
    cWindowState state;
    const StateRecord record = frame.GetState();
    state.Unpack(record.data(), record.size());
    EXPECT_EQ(state.kind, 0u);
    EXPECT_EQ(state.text, "/home/u/site");
    EXPECT_TRUE(frame.Match(&record, 0));
    EXPECT_FALSE(frame.Match(nullptr, 0));
    // Different case, a trailing slash, a parent folder and an empty text all count as other
    // folders.
    for (const char* other : {"/home/u/Site", "/home/u/site/", "/home/u", ""}) {
        cWindowState o;
        o.text = other;
        const StateRecord r = o.Pack();
        EXPECT_FALSE(frame.Match(&r, 0)) << other;
    }
    CSiteFrame empty(main, "");
    // A window without a folder has nothing to record.
    EXPECT_TRUE(empty.GetState().empty());
}

TEST(SiteFrame, DragsAPageOrAnAnchorAsALinkAndNoFolder) {
    Folder f;
    f.File("index.htm", "<A NAME=\"a/b\">");
    f.File("line\nend.htm");
    f.Dir("img");
    platform::MainWindow main;
    ASSERT_TRUE(main.Create(128, "Test"));
    auto* frame = new CSiteFrame(main, f.Path());
    ASSERT_TRUE(frame->CreateSite());
    cSiteTreeCtrl& tree = frame->Tree();
    std::vector<std::string> urls;
    std::vector<FourCC> offered;
    // Runs in place of the real drag loop and captures the lists by reference, so it must be
    // removed before they go out of scope.
    platform::SetDragLoopHook([&](const platform::DropData& data) {
        for (FourCC flavor : {kFlavorUrl, kFlavorTextKind, kFlavorFile})
            if (data.Has(flavor)) offered.push_back(flavor);
        std::string url;
        EXPECT_TRUE(data.Get(kFlavorUrl, &url));
        // Keeps what comes before the first zero byte; if there is none, find returns npos and the
        // whole text is kept.
        urls.push_back(url.substr(0, url.find('\0')));
        return platform::kDropEffectLink;
    });
    cSiteTreeCtrl::Item page = Find(tree, nullptr, "index.htm");
    frame->DragItem(Find(tree, page, "a/b"));
    frame->DragItem(Find(tree, nullptr, "line\nend.htm"));
    frame->DragItem(Find(tree, nullptr, "img"));
    platform::SetDragLoopHook(nullptr);
    // The folder adds no entry, so its drag never reached the hook. The line break is escaped as
    // %0A, while the slash in the anchor stays.
    EXPECT_EQ(urls, (Lines{"file://" + f.Path() + "/index.htm#a/b", "file://" + f.Path() + "/line%0Aend.htm"}));
    // The hook asks for the flavors in a fixed order, so two drags give the same three twice.
    EXPECT_EQ(offered, (std::vector<FourCC>{kFlavorUrl, kFlavorTextKind, kFlavorFile, kFlavorUrl, kFlavorTextKind,
                                            kFlavorFile}));
    // The folder was dragged last but did not take over the selection.
    EXPECT_EQ(tree.Name(tree.Selected()), "line\nend.htm");  // the dragged item became the selection
    frame->Destroy();
    delete frame;
}

}  // namespace
