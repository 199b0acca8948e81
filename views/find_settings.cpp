/*
 * Keeps the find and replace texts as filtered, length-prefixed copies, both set through one
 * helper, and creates and deletes the single shared settings object.
 */
#include "views/find_settings.h"

#include <new>

#include "toolbox/memory.h"

namespace {

cFindSettings* gFindSettings = nullptr;

bool AssignCleaned(unsigned char*& text, const unsigned char* bytes, std::int32_t length) {
    if (!bytes) {
        FreeSizedBlock(text);
        text = nullptr;
        return true;
    }
    // The copy is filled before the old text is freed, so a failed allocation leaves the old text
    // in place.
    auto* copy = static_cast<unsigned char*>(NewSizedBlock(256));
    if (!copy) return false;
    std::int32_t count = 0;
    // The limit counts kept bytes, not bytes read: 300 bytes with 50 dropped still give a text of
    // 250.
    for (std::int32_t i = 0; i < length && count < 255; ++i)
        if (bytes[i] >= 32 || bytes[i] == '\t') copy[1 + count++] = bytes[i];
    copy[0] = static_cast<unsigned char>(count);
    FreeSizedBlock(text);
    text = copy;
    return true;
}

}  // namespace

cFindSettings::~cFindSettings() {
    FreeSizedBlock(findText_);
    FreeSizedBlock(replaceText_);
}

bool cFindSettings::SetFindText(const unsigned char* bytes, std::int32_t length) {
    return AssignCleaned(findText_, bytes, length);
}

bool cFindSettings::SetReplaceText(const unsigned char* bytes, std::int32_t length) {
    return AssignCleaned(replaceText_, bytes, length);
}

cFindSettings* GetFindSettings() { return gFindSettings; }

bool CreateFindSettings() {
    // A repeated call keeps the existing instance and its texts.
    if (!gFindSettings) gFindSettings = new (std::nothrow) cFindSettings;
    return gFindSettings != nullptr;
}

void DeleteFindSettings() {
    delete gFindSettings;
    gFindSettings = nullptr;
}
