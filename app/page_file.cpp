/*
 * Keeps a file's path and handle together, and lets the views of one page share a single counted
 * object. Opening replaces an earlier handle, and destruction closes what Open left open. Views
 * are registered and removed separately from the reference count, so listing a view does not keep
 * the object alive. The last Release deletes it, and a temporary file is then removed from disk.
 */
#include "app/page_file.h"

#include <cstring>

#include "toolbox/memory.h"
#include "views/page_view.h"

cFileRef::cFileRef() { path_[0] = 0; }

cFileRef::cFileRef(const unsigned char* path) {
    path_[0] = 0;
    // The length byte is copied with the text: a path of 5 characters takes 6 bytes.
    if (path) std::memcpy(path_, path, static_cast<std::size_t>(path[0]) + 1);
    fileName_ = PStringText(path_);
}

cFileRef::~cFileRef() {
    if (closeOnDelete_) Close();
}

void cFileRef::GetSpec(unsigned char* spec) const { std::memcpy(spec, path_, sizeof path_); }

FileNumber cFileRef::Open(int mode) {
    Close();
    FileNumber file = -1;
    if (FileOpen(path_, mode, &file) != kNoErr) return -1;
    handle_ = file;
    closeOnDelete_ = true;
    return handle_;
}

void cFileRef::Close() {
    if (handle_ >= 0) static_cast<void>(FileClose(handle_));  // closing always succeeds
    handle_ = -1;
    closeOnDelete_ = false;
}

char* cFileRef::ReadIntoHandle() {
    if (handle_ < 0) return nullptr;
    std::int32_t size = 0;
    if (FileGetSize(handle_, &size) != kNoErr || size < 0) return nullptr;
    auto* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(size)));
    if (!block) return nullptr;
    std::int32_t done = 0;
    // A read may deliver less than asked, so 10 bytes can arrive as 6 and then 4. A count of 0
    // before the end means the file is shorter than its reported size, and the block is dropped.
    while (done < size) {
        std::int32_t count = size - done;
        if (FileRead(handle_, &count, block + done) != kNoErr || count == 0) {
            FreeSizedBlock(block);
            return nullptr;
        }
        done += count;
    }
    return block;
}

cPageFile::cPageFile(const unsigned char* path, bool deleteOnDestroy)
    : cFileRef(path), views_(sizeof(PPageView*), 4), deleteOnDestroy_(deleteOnDestroy) {}

cPageFile::~cPageFile() {
    if (deleteOnDestroy_ && path_[0] > 0) (void)FileDelete(path_);
}

bool cPageFile::Release() {
    if (--refCount_ > 0) return false;
    delete this;
    return true;
}

void cPageFile::AddView(PPageView* view) {
    if (!view || IndexOfView(view) >= 0) return;
    if (!views_.Insert(-1, &view, 1)) return;
    if (view->IsSourceView()) sourceView_ = view;
}

void cPageFile::RemoveView(PPageView* view, bool closeSource) {
    const std::int32_t index = IndexOfView(view);
    if (index < 0) return;
    // Removed before counting: with one page view and the source view listed, 2 becomes 1, and the
    // one left is the source view, which is then asked to close.
    views_.Remove(index, 1);
    if (view == sourceView_) {
        sourceView_ = nullptr;
        return;
    }
    if (closeSource && views_.Count() == 1 && sourceView_) sourceView_->CloseDocumentLater();
}

PPageView* cPageFile::FirstOtherView(const PPageView* view) const {
    for (std::int32_t i = 0; i < views_.Count(); ++i) {
        PPageView* other = ViewAt(i);
        if (other != view && !other->IsSourceView()) return other;
    }
    return nullptr;
}

PPageView* cPageFile::ViewAt(std::int32_t index) const {
    if (index < 0 || index >= views_.Count()) return nullptr;
    PPageView* view = nullptr;
    views_.Read(index, 1, &view);
    return view;
}

std::int32_t cPageFile::IndexOfView(const PPageView* view) const {
    for (std::int32_t i = 0; i < views_.Count(); ++i)
        if (ViewAt(i) == view) return i;
    return -1;
}
