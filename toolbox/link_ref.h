// cLinkRef: a link as every subsystem stores it: the URL (a C string in a
// size-prefixed block), the target frame and the anchor's attributes that
// the program does not interpret. A plain value type; copies are deep.
//
// Links are compared byte for byte: two URLs that differ only in letter
// case are different links (Equals and Hash agree, so the style pool never
// merges them).
#pragma once
#include <cstdint>

#include "toolbox/attr_list.h"
#include "toolbox/fourcc.h"
#include "toolbox/result.h"

// Target codes.
inline constexpr std::int32_t kNoTarget = 0;
inline constexpr std::int32_t kTargetBlank = 1;   // "_blank"
inline constexpr std::int32_t kTargetSelf = 2;    // "_self"
inline constexpr std::int32_t kTargetTop = 3;     // "_top"
inline constexpr std::int32_t kTargetParent = 4;  // "_parent"
inline constexpr std::int32_t kTargetNamed = 5;   // a frame name

// What SetFromAttrs takes from an anchor's attribute holder. The holders
// live above the toolbox and implement it.
class cLinkAttrSource {
public:
    virtual ~cLinkAttrSource() = default;
    // The TARGET value as the holder parsed it: a code, and for code 5 the
    // frame name's bytes and length. False when the tag had no TARGET.
    virtual bool GetLinkTarget(std::int32_t* code, const unsigned char** name,
                               std::int32_t* length) const = 0;
    // Hands over the holder's unrecognised attributes; it keeps none.
    virtual cAttrList* DetachExtraAttrs() = 0;
};

class cLinkRef {
public:
    cLinkRef() = default;
    ~cLinkRef() { Clear(); }
    cLinkRef(const cLinkRef&) = delete;
    cLinkRef& operator=(const cLinkRef&) = delete;

    void Clear();
    // Exchanges the contents of two links; allocates nothing, so handing a
    // link's content over cannot fail.
    void Swap(cLinkRef& other) noexcept;
    // Deep copy; nothing when source is this link, empty for null. -108
    // (the link then empty) when a part cannot be copied.
    ResultCode CopyFrom(const cLinkRef* source);
    bool Equals(const cLinkRef& other) const;
    std::uint32_t Hash() const;
    bool IsEmpty() const { return !url_ && targetCode_ == kNoTarget && !extraAttrs_; }

    std::int32_t GetTargetCode() const { return targetCode_; }
    // The length-prefixed frame name, or null for codes 0 to 4.
    const unsigned char* GetTargetName() const { return targetName_; }
    // A negative length takes the name as length-prefixed. Code 5 with an
    // empty name gives no target. -108 (no target) when memory runs out.
    ResultCode SetTarget(std::int32_t code, const void* name, std::int32_t length);

    // No bytes or a length of 0 clear the URL; -108 (URL unchanged).
    ResultCode SetURL(const char* bytes, std::int32_t length);
    // A new size-prefixed copy the caller frees with FreeSizedBlock; null
    // without URL or memory.
    char* GetURL(std::int32_t* length) const;
    // The URL itself (null without one), valid until the next change.
    const char* URL() const { return url_; }
    std::int32_t URLLength() const;

    // Clears the link, sets the URL when not empty, the target from the
    // holder when it has one, and takes over the holder's extra attributes.
    ResultCode SetFromAttrs(const char* url, std::int32_t length, cLinkAttrSource* holder);
    // Replaces (and deletes) the extra attribute list; the link owns it.
    void SetExtraAttrs(cAttrList* list);
    const cAttrList* GetExtraAttrs() const { return extraAttrs_; }

    // The URL becomes "#" and the name (at most 255 bytes of it).
    ResultCode SetFragment(const char* name, std::int32_t length);
    // The URL becomes the "file:" URL of the path, with "#" and the fragment
    // when given. -43 (URL unchanged) when no file of that name exists.
    ResultCode SetFromPath(const unsigned char* path, const char* fragment,
                           std::int32_t fragmentLength);

    // The local file the link names: 0, -43 (path filled all the same) when
    // it does not exist, -508 when the link names no local file, -50 when
    // the path would not fit in 255 bytes, -108. A link that is only a
    // fragment gives the base path and leaves notLocal set. The fragment
    // block, when asked for and found, is the caller's to free.
    ResultCode GetLocalPath(unsigned char* path, const unsigned char* basePath,
                            char** fragmentBlock, bool* notLocal, bool withMappings) const;
    // Turns a link to a local file (relative or mapped) into its absolute
    // "file:" URL, keeping the fragment. Only -108 is reported.
    ResultCode MakeFileURL(const unsigned char* basePath);
    // This link becomes a copy of the source whose URL is relative to the
    // document at basePath. Fails (link untouched) when that document does
    // not exist.
    ResultCode MakeRelative(const cLinkRef& source, const unsigned char* basePath,
                            bool withMappings);
    // The same against a base made once from the document's path
    // (SetFromPath), for a caller that makes many links relative to one
    // document; posixBase tells whether the path is a POSIX one.
    ResultCode MakeRelativeToBase(const cLinkRef& source, const cLinkRef& base, bool posixBase,
                                  bool withMappings);
    // Resolves a relative URL against the base link's URL, keeping the
    // base's scheme and this link's fragment.
    ResultCode MakeAbsolute(const cLinkRef& base);
    bool IsFragmentOf(const unsigned char* basePath) const;

    // The URL's parts, each out string optional and at most 255 bytes.
    // Without a scheme the code is 0 and the text before the first "/" is
    // taken as the host. -508 for a scheme outside the scheme table.
    ResultCode SplitURL(unsigned char* host, unsigned char* path, unsigned char* fragment,
                        std::int32_t* schemeCode) const;
    // The text after the URL's last "/" with "%20" turned into blanks (see
    // LastUrlComponent); empty without URL.
    void GetLastComponent(unsigned char* component) const;
    // The four-character type of the existing local file the link names
    // ("????" for an extension of no table row); 0 when it names none.
    FourCC GetFileType() const;

private:
    // Takes the block as the new URL.
    void AdoptURL(char* block);

    char* url_ = nullptr;
    std::int32_t targetCode_ = kNoTarget;
    unsigned char* targetName_ = nullptr;
    cAttrList* extraAttrs_ = nullptr;
};
