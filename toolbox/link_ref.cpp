/*
 * Keeps a link's URL, target and extra attributes as blocks the link owns, and converts the URL
 * between absolute, relative and local-path forms. SetURL, SetFragment and SetFromPath build the
 * new block first and then hand it to AdoptURL, which frees the old one, so a failure leaves the
 * URL as it was. GetLocalPath and MakeAbsolute split a scratch copy and never touch the stored
 * text while parsing. MakeFileURL chains GetLocalPath and SetFromPath, while MakeRelative builds a
 * base link for MakeRelativeToBase, and IsFragmentOf judges by that result.
 */
#include "toolbox/link_ref.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "toolbox/ascii.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/memory.h"
#include "toolbox/paths.h"
#include "toolbox/pstring.h"
#include "toolbox/site_mappings.h"
#include "toolbox/url.h"

namespace {

char* NewURLBlock(const char* bytes, std::size_t length) {
    // The limit keeps length + 1 within a signed 32-bit number: the longest text, 0x7FFFFFFE
    // bytes, needs a block of 0x7FFFFFFF.
    if (length >= 0x7FFFFFFF) return nullptr;
    char* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(length + 1)));
    if (!block) return nullptr;
    std::memcpy(block, bytes, length);
    // NewSizedBlock does not clear the data, so the terminator that every strlen here depends on
    // is written by hand.
    block[length] = 0;
    return block;
}

char* NewURLBlock(const std::string& text) { return NewURLBlock(text.data(), text.size()); }

// A null result is ambiguous, as a null source also gives one; callers must look at *failed to
// tell "no attributes" from "no memory".
cAttrList* CopyAttrs(const cAttrList* source, bool* failed) {
    *failed = false;
    if (!source) return nullptr;
    auto* copy = new (std::nothrow) cAttrList();
    if (!copy || source->CopyTo(*copy) != kNoErr) {
        delete copy;
        *failed = true;
        return nullptr;
    }
    return copy;
}

// Cuts at 255 because the length has to fit in the single byte in front of the text; a null out
// means the caller does not want this part.
void CopyToP(unsigned char* out, const char* text, std::size_t length) {
    if (!out) return;
    PStringAssignBytes(out, text, static_cast<std::int32_t>(length > 255 ? 255 : length));
}

// The parts of a URL as SplitURL defines them, uncut.
struct cResolvedParts {
    bool hasScheme = false;
    std::string scheme;
    std::int32_t code = 0;
    std::string host;
    std::string path;
    std::string fragment;
};

ResultCode SplitForLink(const char* url, cResolvedParts* out) {
    *out = cResolvedParts{};
    if (!url) return kNoErr;
    // The split works on a private copy, which leaves url whole for the branch without a scheme,
    // where it is scanned again.
    char* copy = NewURLBlock(url, std::strlen(url));
    if (!copy) return kMemFullErr;
    cUrlParts parts;
    SplitURLParts(copy, &parts);
    ResultCode r = kNoErr;
    if (parts.scheme.Present()) {
        out->hasScheme = true;
        out->scheme = parts.scheme.text;
        out->code = GetSchemeCode(parts.scheme.text);
        // An unknown scheme is reported but does not stop the split; the other parts are still
        // filled in for the caller.
        if (out->code == kNoScheme) r = kUrlNotLocalErr;
        if (parts.host.Present()) out->host = parts.host.text;
        // The rooted path comes without its leading slash, so the slash is put back here; a URL
        // with a host alone gets "/".
        out->path = "/";
        if (parts.rootedPath.Present()) out->path += parts.rootedPath.text;
        if (parts.fragment.Present()) out->fragment = parts.fragment.text;
    } else {
        // Without a scheme the text before the first "/" is taken as a host.
        const char* slash = std::strchr(url, '/');
        if (!slash) {
            out->host = url;
        } else {
            // "a/b.html#x" gives host "a", path "/b.html" and fragment "x". The "#" is looked for
            // only from the slash on.
            out->host.assign(url, static_cast<std::size_t>(slash - url));
            const char* hash = std::strchr(slash, '#');
            if (hash) {
                out->path.assign(slash, static_cast<std::size_t>(hash - slash));
                out->fragment = hash + 1;
            } else {
                out->path = slash;
            }
        }
        if (out->path.empty()) out->path = "/";
    }
    FreeSizedBlock(copy);
    return r;
}

// HasPrefixNoCase only shows that b begins with a; the equal lengths turn that into full equality,
// so "file" does not match "files".
bool EqualNoCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && HasPrefixNoCase(b, a.c_str());
}

}  // namespace

// Each owned pointer changes hands exactly once, so no block is freed twice or lost. A field added
// to the class must be added here as well as in Clear, CopyFrom and Equals.
void cLinkRef::Swap(cLinkRef& other) noexcept {
    std::swap(url_, other.url_);
    std::swap(targetCode_, other.targetCode_);
    std::swap(targetName_, other.targetName_);
    std::swap(extraAttrs_, other.extraAttrs_);
}

// Resets each pointer after freeing it, because Clear runs again in the destructor and after
// failures, and a second run must find nothing to free.
void cLinkRef::Clear() {
    FreeSizedBlock(url_);
    url_ = nullptr;
    FreeCopy(targetName_);
    targetName_ = nullptr;
    targetCode_ = kNoTarget;
    delete extraAttrs_;
    extraAttrs_ = nullptr;
}

// The block must come from NewSizedBlock or its kin, since FreeSizedBlock releases it later, and
// it must not be the current URL, which is freed first. Null leaves the link without a URL.
void cLinkRef::AdoptURL(char* block) {
    FreeSizedBlock(url_);
    url_ = block;
}

std::int32_t cLinkRef::URLLength() const {
    return url_ ? static_cast<std::int32_t>(std::strlen(url_)) : 0;
}

ResultCode cLinkRef::CopyFrom(const cLinkRef* source) {
    // This test has to precede Clear, which would otherwise wipe the source before it is read.
    if (source == this) return kNoErr;
    Clear();
    if (!source) return kNoErr;
    if (source->url_) {
        url_ = NewURLBlock(source->url_, std::strlen(source->url_));
        if (!url_) return kMemFullErr;
    }
    // A length of -1 tells SetTarget that the stored name carries its own length byte.
    if (SetTarget(source->targetCode_, source->targetName_, -1) != kNoErr) {
        Clear();
        return kMemFullErr;
    }
    bool failed = false;
    extraAttrs_ = CopyAttrs(source->extraAttrs_, &failed);
    if (failed) {
        Clear();
        return kMemFullErr;
    }
    return kNoErr;
}

// Compares the cheap parts first and the attribute lists last. A link with an attribute list never
// equals one without.
bool cLinkRef::Equals(const cLinkRef& other) const {
    if ((url_ == nullptr) != (other.url_ == nullptr)) return false;
    if (url_ && std::strcmp(url_, other.url_) != 0) return false;
    if (targetCode_ != other.targetCode_) return false;
    if (targetCode_ == kTargetNamed) {
        if (!targetName_ || !other.targetName_) return targetName_ == other.targetName_;
        // The length byte is compared along with the text, hence the + 1: names of different
        // lengths already differ in their first byte.
        if (std::memcmp(targetName_, other.targetName_, targetName_[0] + 1u) != 0) return false;
    }
    if (extraAttrs_ == other.extraAttrs_) return true;
    return extraAttrs_ && other.extraAttrs_ && extraAttrs_->Equals(other.extraAttrs_);
}

// Attributes are left out, so links that differ only in them share a hash and Equals must separate
// them. Whatever Equals calls equal still hashes alike, as the URL, target code and name all agree
// then.
std::uint32_t cLinkRef::Hash() const {
    const std::uint32_t h = url_ ? HashPJW(url_, -1) : 0;
    if (targetCode_ == kTargetNamed && targetName_)
        return h + HashPJW(targetName_ + 1, targetName_[0]);
    return h + static_cast<std::uint32_t>(targetCode_);
}

// Keeps the rule that code 5 and a non-null name occur only together: the link first drops to no
// target, and the code is set to 5 only after the name is copied. The name passed in must not be
// this link's own, which is freed at the start.
ResultCode cLinkRef::SetTarget(std::int32_t code, const void* name, std::int32_t length) {
    FreeCopy(targetName_);
    targetName_ = nullptr;
    targetCode_ = kNoTarget;
    // A code outside 0 to 5 counts as no target and is not an error.
    if (code < kNoTarget || code > kTargetNamed) return kNoErr;
    if (code != kTargetNamed) {
        targetCode_ = code;
        return kNoErr;
    }
    if (!name) return kNoErr;
    const auto* bytes = static_cast<const unsigned char*>(name);
    if (length < 0) {
        length = bytes[0];
        ++bytes;
    }
    if (length == 0) return kNoErr;
    targetName_ = NewPStringCopy(bytes, length);
    if (!targetName_) return kMemFullErr;
    targetCode_ = kTargetNamed;
    return kNoErr;
}

// The bytes are copied before the old URL is freed, so they may point into the current URL.
ResultCode cLinkRef::SetURL(const char* bytes, std::int32_t length) {
    if (bytes && length < 0) length = static_cast<std::int32_t>(std::strlen(bytes));
    if (!bytes || length == 0) {
        AdoptURL(nullptr);
        return kNoErr;
    }
    char* block = NewURLBlock(bytes, static_cast<std::size_t>(length));
    if (!block) return kMemFullErr;
    AdoptURL(block);
    return kNoErr;
}

char* cLinkRef::GetURL(std::int32_t* length) const {
    // Set before anything can fail, so a null result goes with a length of 0. The length leaves
    // out the terminator.
    if (length) *length = 0;
    if (!url_) return nullptr;
    const std::size_t n = std::strlen(url_);
    char* copy = NewURLBlock(url_, n);
    if (copy && length) *length = static_cast<std::int32_t>(n);
    return copy;
}

// Clears first, so url must not point into this link's own block.
ResultCode cLinkRef::SetFromAttrs(const char* url, std::int32_t length, cLinkAttrSource* holder) {
    Clear();
    ResultCode r = kNoErr;
    if (url && length != 0) r = SetURL(url, length);
    if (holder) {
        std::int32_t code = kNoTarget;
        const unsigned char* name = nullptr;
        std::int32_t nameLength = 0;
        if (holder->GetLinkTarget(&code, &name, &nameLength)) {
            const ResultCode t = SetTarget(code, name, nameLength);
            // The first error is the one returned, but the work goes on, so a failed URL does not
            // hide the target.
            if (r == kNoErr) r = t;
        }
        // Runs even after an error: the holder gives its list up with this call, and the link must
        // take it or nobody would own it.
        SetExtraAttrs(holder->DetachExtraAttrs());
    }
    return r;
}

void cLinkRef::SetExtraAttrs(cAttrList* list) {
    // Without this test, setting the list the link already holds would delete it and then store
    // the dangling pointer.
    if (list == extraAttrs_) return;
    delete extraAttrs_;
    extraAttrs_ = list;
}

// Any negative length means "measure the name", and a null name gives a bare "#".
ResultCode cLinkRef::SetFragment(const char* name, std::int32_t length) {
    if (name && length < 0) length = static_cast<std::int32_t>(std::strlen(name));
    if (!name || length < 0) length = 0;
    if (length > 255) length = 255;
    std::string url = "#";
    url.append(name ? name : "", static_cast<std::size_t>(length));
    char* block = NewURLBlock(url);
    if (!block) return kMemFullErr;
    AdoptURL(block);
    return kNoErr;
}

ResultCode cLinkRef::SetFromPath(const unsigned char* path, const char* fragment,
                                 std::int32_t fragmentLength) {
    // Checked before any URL is built, so a missing file leaves the link as it was.
    if (FileExists(path, nullptr) != kNoErr) return kFileNotFoundErr;
    const std::string text = PStringText(path);
    char* block = nullptr;
    const ResultCode r = PathToFileURL(text.c_str(), fragment, fragmentLength, &block);
    if (r != kNoErr) return r;
    AdoptURL(block);
    return kNoErr;
}

// Only scheme-less URLs and "file" URLs without a host can name a local file. notLocal starts out
// true and is cleared only in the branch that really produces a path, so callers must test it as
// well as the result.
ResultCode cLinkRef::GetLocalPath(unsigned char* path, const unsigned char* basePath,
                                  char** fragmentBlock, bool* notLocal, bool withMappings) const {
    path[0] = 0;
    if (fragmentBlock) *fragmentBlock = nullptr;
    if (notLocal) *notLocal = true;
    if (!url_) return kFileNotFoundErr;

    char* copy = NewURLBlock(url_, std::strlen(url_));
    if (!copy) return kMemFullErr;
    // Mapping comes before the split because it works on the whole URL and takes the address of
    // the block, so it can put another in its place.
    if (withMappings) MapRemoteToLocal(&copy);
    cUrlParts parts;
    SplitURLParts(copy, &parts);

    ResultCode r = kNoErr;
    bool rooted = parts.rootedPath.Present();
    const char* text = rooted ? parts.rootedPath.text : parts.relativePath.text;
    // "C:/docs/a.html" has no leading slash and is split as relative, yet it must not be joined to
    // the base.
    if (parts.relativePath.Present() && StartsWithDriveLetter(text)) rooted = true;
    const bool hasBase = basePath && basePath[0] > 0;

    if (parts.scheme.Present() && !EqualNoCase(parts.scheme.text, "file")) {
        r = kUrlNotLocalErr;
    } else if (parts.host.Present()) {
        r = kUrlNotLocalErr;
    } else if (!text) {
        // Only a fragment: the link names the base document itself.
        if (!parts.fragment.Present()) r = kUrlNotLocalErr;
        else if (hasBase) std::memcpy(path, basePath, basePath[0] + 1u);
    } else {
        if (notLocal) *notLocal = false;
        const bool windowsBase = hasBase && basePath[1] != '/';
        char* block = nullptr;
        r = FileURLToPath(text, &block, rooted, windowsBase);
        // Only a relative path is joined to the base. Without a base it stays relative and is
        // tested for existence as it is.
        if (r == kNoErr && !rooted && hasBase) r = MakePathAbsolute(&block, basePath);
        if (r == kNoErr) {
            const std::size_t length = std::strlen(block);
            // A cut path would name another file.
            if (length > 255) {
                r = kParamErr;
            } else {
                PStringAssignBytes(path, block, static_cast<std::int32_t>(length));
                // The path is stored before this test, so a caller told that the file is missing
                // still learns its name.
                if (FileExists(path, nullptr) != kNoErr) r = kFileNotFoundErr;
            }
        }
        FreeSizedBlock(block);
    }
    // The fragment is handed out only on full success, and this is the last step that can fail, so
    // on any error there is no fragment block to free.
    if (r == kNoErr && fragmentBlock && parts.fragment.Present()) {
        *fragmentBlock = NewURLBlock(parts.fragment.text, static_cast<std::size_t>(parts.fragment.length));
        if (!*fragmentBlock) r = kMemFullErr;
    }
    FreeSizedBlock(copy);
    return r;
}

// Replaces only the URL; target and attributes stay. A link that is not local or whose file is
// missing is left alone and still counts as success.
ResultCode cLinkRef::MakeFileURL(const unsigned char* basePath) {
    Str255 path;
    char* fragment = nullptr;
    bool notLocal = true;
    ResultCode r = GetLocalPath(path, basePath, &fragment, &notLocal, true);
    // Nothing leaks on this early return, as GetLocalPath hands out no fragment when it fails.
    if (r == kMemFullErr) return r;
    // Without a base, a relative link has nothing to be resolved against.
    const bool relativeWithoutBase =
        (!basePath || basePath[0] == 0) && path[0] >= 2 && path[1] == '.' && path[2] == '/';
    if (r == kNoErr && !notLocal && !relativeWithoutBase) {
        r = SetFromPath(path, fragment, fragment ? static_cast<std::int32_t>(std::strlen(fragment)) : 0);
    }
    FreeSizedBlock(fragment);
    return r == kMemFullErr ? r : kNoErr;
}

ResultCode cLinkRef::MakeRelative(const cLinkRef& source, const unsigned char* basePath,
                                  bool withMappings) {
    cLinkRef base;
    ResultCode r = base.SetFromPath(basePath, nullptr, 0);
    if (r != kNoErr) return r;
    return MakeRelativeToBase(source, base, IsPosixPath(PStringText(basePath).c_str()),
                              withMappings);
}

ResultCode cLinkRef::MakeRelativeToBase(const cLinkRef& source, const cLinkRef& base,
                                        bool posixBase, bool withMappings) {
    // Clear below would wipe a source or base that is this link, so a copy stands in for it. If
    // both are this link, the second call finds the base still aliased and copies that too.
    if (&source == this || &base == this) {
        cLinkRef copy;
        if (copy.CopyFrom(this) != kNoErr) return kMemFullErr;
        return &source == this ? MakeRelativeToBase(copy, base, posixBase, withMappings)
                               : MakeRelativeToBase(source, copy, posixBase, withMappings);
    }
    Clear();
    if (SetTarget(source.targetCode_, source.targetName_, -1) != kNoErr) return kMemFullErr;
    bool failed = false;
    extraAttrs_ = CopyAttrs(source.extraAttrs_, &failed);
    if (failed) {
        Clear();
        return kMemFullErr;
    }
    // A mapped URL is final; no relative form is made from it.
    if (withMappings && MapLocalToRemote(*this, source)) return kNoErr;
    const char* s = source.url_;
    if (!s) return kNoErr;
    const char* b = base.url_;

    // A POSIX document's names compare case-sensitively.
    const bool ignoreCase = !posixBase;
    // k counts the bytes the two URLs share, and lastSlash is the last "/" among them, the end of
    // the deepest common folder.
    std::size_t k = 0, slashes = 0, lastSlash = 0;
    bool colon = false;
    while (s[k] && b[k]) {
        const unsigned char x = static_cast<unsigned char>(s[k]);
        const unsigned char y = static_cast<unsigned char>(b[k]);
        if (ignoreCase ? ToAsciiLower(x) != ToAsciiLower(y) : x != y) break;
        if (x == ':') colon = true;
        if (x == '/') {
            ++slashes;
            lastSlash = k;
        }
        ++k;
    }
    std::string url;
    if (colon && slashes > 3) {
        std::size_t up = 0;
        for (const char* p = b + k; *p; ++p) up += *p == '/';
        if (up > 0) {
            for (std::size_t i = 0; i < up; ++i) url += "../";
            url += s + lastSlash + 1;
        } else if (s[k] == '#' && b[k] == 0) {
            // The same document: only when the agreement covers all of it.
            url = s + k;
        } else {
            // Copying starts after the last shared slash, not at k, which can stop inside a name:
            // "bc.html" against "bd.html" in one folder must give "bc.html", not "c.html".
            url = s + lastSlash + 1;
        }
    } else if (colon && slashes == 3 && std::strncmp(s, "file://", 7) == 0) {
        url = s + 7;
    } else {
        url = s;
    }
    char* block = NewURLBlock(url);
    if (!block) return kMemFullErr;
    AdoptURL(block);
    return kNoErr;
}

ResultCode cLinkRef::MakeAbsolute(const cLinkRef& base) {
    // A bare fragment refers to its own document and stays as it is. Cases that cannot be resolved
    // also return success with the URL unchanged.
    if (!url_ || !base.url_ || url_[0] == '#') return kNoErr;
    cResolvedParts from;
    ResultCode r = SplitForLink(base.url_, &from);
    if (r == kMemFullErr) return r;
    if (r != kNoErr) return kNoErr;  // a base of an unknown scheme resolves nothing

    char* copy = NewURLBlock(url_, std::strlen(url_));
    if (!copy) return kMemFullErr;
    cUrlParts parts;
    SplitURLParts(copy, &parts);

    std::string url;
    bool unchanged = false;
    if (parts.scheme.Present()) {
        // Another scheme, even one of the same code ("https" for "http"),
        // names another resource.
        unchanged = from.hasScheme ? !EqualNoCase(from.scheme, parts.scheme.text)
                                   : GetSchemeCode(parts.scheme.text) != from.code;
    }
    // A link that names its own host is resolved only if that is exactly the base's host; any
    // other host makes it complete already.
    if (!unchanged && parts.host.Present() && from.host != parts.host.text) unchanged = true;
    if (!unchanged && !parts.rootedPath.Present() && !parts.relativePath.Present())
        unchanged = true;
    if (!unchanged) {
        if (from.hasScheme) {
            // The base's spelling of the scheme is kept, and a mail scheme takes ":" without the
            // slashes.
            url = from.scheme + (from.code == kMailScheme ? ":" : "://");
        } else {
            char prefix[16];
            GetSchemePrefix(from.code, prefix);
            url = prefix;
        }
        url += from.host;
        url += '/';
        if (parts.rootedPath.Present()) {
            url += parts.rootedPath.text;
        } else {
            const char* rest = parts.relativePath.text;
            int ups = 0;
            while (std::strncmp(rest, "../", 3) == 0) {
                rest += 3;
                ++ups;
            }
            if (rest[0] == '/') rest += 1;
            else if (rest[0] == '.' && rest[1] == '/') rest += 2;
            // Cutting after the last "/" drops the base document's name; the outer slashes then go
            // so that each rfind below removes exactly one folder.
            std::string folder = from.path.substr(0, from.path.rfind('/') + 1);
            while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
            while (!folder.empty() && folder.back() == '/') folder.pop_back();
            // Climbing stops at the root.
            for (; ups > 0 && !folder.empty(); --ups) {
                const std::size_t cut = folder.rfind('/');
                folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
            }
            if (!folder.empty()) url += folder + "/";
            url += rest;
        }
        if (parts.fragment.Present()) {
            url += '#';
            url += parts.fragment.text;
        }
    }
    // Freed only here, after the last use of the parts, and ahead of the unchanged return so that
    // both ways out release it.
    FreeSizedBlock(copy);
    if (unchanged) return kNoErr;
    char* block = NewURLBlock(url);
    if (!block) return kMemFullErr;
    AdoptURL(block);
    return kNoErr;
}

// Also recognises a full URL that points into the base document, since MakeRelative reduces it to
// "#" and the fragment. If that fails, the URL's own first character decides.
bool cLinkRef::IsFragmentOf(const unsigned char* basePath) const {
    if (!url_) return false;
    if (!basePath) return url_[0] == '#';
    cLinkRef relative;
    if (relative.MakeRelative(*this, basePath, true) != kNoErr) return url_[0] == '#';
    return relative.url_ && relative.url_[0] == '#';
}

ResultCode cLinkRef::SplitURL(unsigned char* host, unsigned char* path, unsigned char* fragment,
                              std::int32_t* schemeCode) const {
    cResolvedParts parts;
    const ResultCode r = SplitForLink(url_, &parts);
    // Only lack of memory leaves the out strings untouched; an unknown scheme still delivers the
    // parts along with its error.
    if (r == kMemFullErr) return r;
    if (schemeCode) *schemeCode = parts.code;
    CopyToP(host, parts.host.data(), parts.host.size());
    CopyToP(path, parts.path.data(), parts.path.size());
    CopyToP(fragment, parts.fragment.data(), parts.fragment.size());
    return r;
}

void cLinkRef::GetLastComponent(unsigned char* component) const {
    LastUrlComponent(url_, component);
}

FourCC cLinkRef::GetFileType() const {
    Str255 path;
    bool notLocal = true;
    // notLocal needs its own test: a link that is only a fragment returns success here with an
    // empty path.
    if (GetLocalPath(path, nullptr, nullptr, &notLocal, true) != kNoErr || notLocal) return 0;
    return FileTypeFromName(kUnknownFileType, path, nullptr);
}
