// PROVISIONAL stand-in until the links work lands; replaced at merge.
#pragma once
#include <cstdint>
#include <cstring>

#include "toolbox/attr_list.h"
#include "toolbox/memory.h"
#include "toolbox/result.h"

class cLinkRef {
public:
    cLinkRef() = default;
    ~cLinkRef() { Clear(); }
    cLinkRef(const cLinkRef&) = delete;
    cLinkRef& operator=(const cLinkRef&) = delete;
    void Clear() {
        FreeSizedBlock(url_);
        url_ = nullptr;
    }
    ResultCode SetURL(const char* bytes, std::int32_t length) {
        Clear();
        if (!bytes || length <= 0) return kNoErr;
        url_ = static_cast<char*>(NewSizedBlock(length + 1));
        if (!url_) return kMemFullErr;
        std::memcpy(url_, bytes, length);
        url_[length] = 0;
        return kNoErr;
    }
    ResultCode CopyFrom(const cLinkRef* source) {
        if (source == this) return kNoErr;
        if (!source || !source->url_) {
            Clear();
            return kNoErr;
        }
        return SetURL(source->url_, static_cast<std::int32_t>(std::strlen(source->url_)));
    }
    bool Equals(const cLinkRef& other) const {
        if (!url_ || !other.url_) return url_ == other.url_;
        return std::strcmp(url_, other.url_) == 0;
    }
    std::uint32_t Hash() const {
        std::uint32_t h = 0;
        for (const char* p = url_; p && *p; ++p) h = h * 31 + static_cast<unsigned char>(*p);
        return h;
    }
    bool IsEmpty() const { return !url_; }
    bool HasURL() const { return url_ != nullptr; }

private:
    char* url_ = nullptr;
};
