// cFileRef: a file named by a length-prefixed path, open or not.
// cPageFile: one page on disk as every view editing it shares it: the page
// views of its window and of frames showing the same file, and its source
// window's view. It counts its holders, lets those views find one another,
// closes the source window when the last page view goes, and removes the
// file itself when it was a temporary one.
#pragma once
#include <cstdint>
#include <string>

#include "toolbox/dyn_array.h"
#include "toolbox/file_io.h"
#include "toolbox/pstring.h"

class PPageView;

class cFileRef {
public:
    cFileRef();
    explicit cFileRef(const unsigned char* path);
    virtual ~cFileRef();
    cFileRef(const cFileRef&) = delete;
    cFileRef& operator=(const cFileRef&) = delete;

    // The whole length-prefixed path (256 bytes).
    void GetSpec(unsigned char* spec) const;
    const std::string& GetPath() const { return fileName_; }

    // Opens the file at the path in a file layer mode (a file already open
    // is closed first); the handle, or -1 when it cannot be opened.
    FileNumber Open(int mode);
    void Close();
    FileNumber Handle() const { return handle_; }

    // The whole open file in a new size-prefixed block of its length; null
    // when the file is not open, the block cannot be made or the read fails
    // or comes up short, so that a part is never taken for the whole.
    char* ReadIntoHandle();

protected:
    FileNumber handle_ = -1;
    bool closeOnDelete_ = false;
    std::string fileName_;
    Str255 path_;
};

class cPageFile : public cFileRef {
public:
    // One reference, held by the caller.
    cPageFile(const unsigned char* path, bool deleteOnDestroy);

    // A holder that keeps the page file takes a reference itself.
    void AddRef() { ++refCount_; }
    // Drops one reference; true when it was the last and the object is gone.
    bool Release();

    // Appended; a source-text view becomes the source view. A view already
    // listed is not added twice.
    void AddView(PPageView* view);
    // A view that is not listed changes nothing. With closeSource, taking
    // away the last page view of a file whose source window is open has the
    // source window closed at idle time.
    void RemoveView(PPageView* view, bool closeSource);
    // The first listed view that is neither a source view nor `view`.
    PPageView* FirstOtherView(const PPageView* view) const;
    // Null at or past the end.
    PPageView* ViewAt(std::int32_t index) const;
    std::int32_t IndexOfView(const PPageView* view) const;
    std::int32_t ViewCount() const { return views_.Count(); }
    PPageView* SourceView() const { return sourceView_; }

    std::int32_t RefCount() const { return refCount_; }
    bool DeletesOnDestroy() const { return deleteOnDestroy_; }

protected:
    // Only Release deletes: holders never delete a shared file directly.
    ~cPageFile() override;

private:
    std::int32_t refCount_ = 1;
    cDynArray views_;
    PPageView* sourceView_ = nullptr;
    bool deleteOnDestroy_;
};
