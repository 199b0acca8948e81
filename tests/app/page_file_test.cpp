// The page file: the views sharing it, the source window closing with the
// last page view, and the temporary file removed at the last release.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "app/page_file.h"
#include "toolbox/file_io.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "views/page_view.h"

namespace {

// A view whose flags the test chooses: kSourceViewFlag makes the page file treat it as the source
// view, 0 as a page view. Requests to close are counted and not carried out, so a test can tell
// whether the page file made one.
struct FakeView : PPageView {
    explicit FakeView(std::uint32_t f) : flags(f) {}
    std::uint32_t GetFlags() const override { return flags; }
    void CloseDocumentLater() override { ++closeRequests; }
    std::uint32_t flags;
    int closeRequests = 0;
};

// Builds the Pascal string that the file calls take. The bytes live inside the object, so for an
// unnamed PathP they last only to the end of the full expression.
struct PathP {
    explicit PathP(const std::string& text) { PStringAssignC(bytes, text.c_str()); }
    Str255 bytes;
};

// Owns the one reference a test holds, so that a failing expectation does
// not leak the file.
struct Held {
    explicit Held(cPageFile* f) : file(f) {}
    ~Held() {
        if (file) file->Release();
    }
    cPageFile* operator->() const { return file; }
    cPageFile* file;
};

bool Exists(const std::string& path) {
    PathP p(path);
    return FileExists(p.bytes, nullptr) == kNoErr;
}

TEST(PageFile, LooksUpItsViews) {
    FakeView page(0), other(0), source(kSourceViewFlag);
    // Declared after the views, so it is destroyed first and lets go of the file while they still
    // exist.
    Held file(new cPageFile(PathP("/tmp/none.htm").bytes, false));

    // Each row: the views listed, the view asked about, the other page view.
    struct Row {
        std::vector<FakeView*> listed;
        FakeView* given;
        FakeView* expected;
    };
    // Source views are passed over wherever they stand in the list. With no view given, the first
    // page view is the answer, as in the last row.
    const Row rows[] = {
        {{&source}, nullptr, nullptr},
        {{&source}, &page, nullptr},
        {{&page, &other}, &page, &other},
        {{&source, &page, &other}, &page, &other},
        {{&page}, &page, nullptr},
        {{&page, &source}, nullptr, &page},
    };
    for (const Row& row : rows) {
        for (FakeView* v : row.listed) file->AddView(v);
        EXPECT_EQ(file->FirstOtherView(row.given), row.expected);
        const std::int32_t count = file->ViewCount();
        EXPECT_EQ(count, static_cast<std::int32_t>(row.listed.size()));
        // Views keep the order in which they were added, and an index outside the list gives null.
        EXPECT_EQ(file->ViewAt(count - 1), row.listed.back());
        EXPECT_EQ(file->ViewAt(count), nullptr);
        EXPECT_EQ(file->ViewAt(-1), nullptr);
        // Leaves the list empty for the next row, as all rows use the same file. False means that
        // no source window is asked to close.
        for (FakeView* v : row.listed) file->RemoveView(v, false);
        EXPECT_EQ(file->ViewCount(), 0);
        EXPECT_EQ(file->SourceView(), nullptr);
    }
}

TEST(PageFile, SourceViewIsTheSourceTextView) {
    FakeView page(0), source(kSourceViewFlag);
    Held file(new cPageFile(PathP("/tmp/none.htm").bytes, false));
    file->AddView(&page);
    EXPECT_EQ(file->SourceView(), nullptr);
    file->AddView(&source);
    file->AddView(&source);  // listed once only
    EXPECT_EQ(file->SourceView(), &source);
    EXPECT_EQ(file->ViewCount(), 2);
    EXPECT_EQ(file->IndexOfView(&source), 1);
    // The source view leaving by itself gets no request to close, even with true.
    file->RemoveView(&source, true);
    EXPECT_EQ(file->SourceView(), nullptr);
    EXPECT_EQ(file->IndexOfView(&source), -1);
    EXPECT_EQ(source.closeRequests, 0);
}

TEST(PageFile, LastPageViewGoingClosesTheSourceWindowOnlyWhenAsked) {
    struct Row {
        int pageViews;
        bool closeSource;
        int expectedRequests;
    };
    const Row rows[] = {
        {1, true, 1},   // the last page view: the source window follows it
        {1, false, 0},  // not asked: the source window stays
        {2, true, 0},   // another page view still shows the file
    };
    for (const Row& row : rows) {
        FakeView first(0), second(0), source(kSourceViewFlag), stranger(0);
        Held file(new cPageFile(PathP("/tmp/none.htm").bytes, false));
        file->AddView(&first);
        if (row.pageViews == 2) file->AddView(&second);
        file->AddView(&source);
        file->RemoveView(&stranger, true);  // not listed: nothing happens
        EXPECT_EQ(source.closeRequests, 0);
        file->RemoveView(&first, row.closeSource);
        EXPECT_EQ(source.closeRequests, row.expectedRequests) << row.pageViews << row.closeSource;
        // RemoveView only asks for the close. The source view stays listed until it is removed
        // itself, and the fake never does that.
        EXPECT_EQ(file->SourceView(), &source);
    }
}

TEST(PageFile, TemporaryFileGoesWithTheLastReleaseOnly) {
    for (const bool temporary : {true, false}) {
        Str255 path;
        FileNumber fd = -1;
        ASSERT_EQ(CreateTempFile(path, &fd, false), kNoErr);
        // The empty file stays on disk after this, so its later absence can only come from the
        // release.
        EXPECT_EQ(FileClose(fd), kNoErr);
        const std::string name = PStringText(path);

        // A plain pointer instead of Held, because the test watches the last Release itself. A new
        // page file starts with one reference, so AddRef makes two. Release answers true only when
        // the last one goes, and only then is a temporary file deleted.
        auto* file = new cPageFile(path, temporary);
        file->AddRef();
        EXPECT_EQ(file->RefCount(), 2);
        EXPECT_FALSE(file->Release());
        EXPECT_TRUE(Exists(name));
        EXPECT_TRUE(file->Release());
        EXPECT_EQ(Exists(name), !temporary) << temporary;
        // An ordinary file outlives its page file, so the test has to remove it.
        if (!temporary) std::remove(name.c_str());
    }
}

TEST(FileRef, ReadsTheWholeOpenFile) {
    Str255 path;
    FileNumber fd = -1;
    ASSERT_EQ(CreateTempFile(path, &fd, false), kNoErr);
    // The number of bytes to write, passed by address: the 5 characters of "<P>hi" without the
    // closing zero.
    std::int32_t count = 5;
    ASSERT_EQ(FileWrite(fd, &count, "<P>hi"), kNoErr);
    EXPECT_EQ(FileClose(fd), kNoErr);

    cFileRef ref(path);
    Str255 spec;
    ref.GetSpec(spec);
    EXPECT_EQ(PStringText(spec), PStringText(path));
    EXPECT_EQ(ref.GetPath(), PStringText(path));
    EXPECT_EQ(ref.ReadIntoHandle(), nullptr);  // not open yet
    ASSERT_GE(ref.Open(kFileReadMode), 0);
    char* block = ref.ReadIntoHandle();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(SizedBlockSize(block), 5u);
    // The block is exactly 5 bytes with no closing zero counted, so the length must be given here.
    EXPECT_EQ(std::string(block, 5), "<P>hi");
    // The block belongs to the caller, who must free it.
    FreeSizedBlock(block);
    ref.Close();

    // A read that fails half-way gives nothing rather than part of the page.
    ASSERT_GE(ref.Open(kFileReadMode), 0);
    {
        // The inner braces limit the fault to this one read, so that closing and deleting below
        // work normally.
        ScopedFileFault fault(FileCall::Read, EIO);
        EXPECT_EQ(ref.ReadIntoHandle(), nullptr);
    }
    ref.Close();
    EXPECT_EQ(FileDelete(path), kNoErr);
    // With the file gone, opening fails and the handle stays at -1, the value for not open.
    EXPECT_EQ(ref.Open(kFileReadMode), -1);
    EXPECT_EQ(ref.Handle(), -1);
}

}  // namespace
