// cFindSettings: the last find text, replacement text and options, one
// instance for the whole run, shared by every page view and edited by the
// Find/Replace dialog. Not kept in the profile.
#pragma once
#include <cstdint>

class cFindSettings {
  public:
    cFindSettings() = default;
    ~cFindSettings();
    cFindSettings(const cFindSettings&) = delete;
    cFindSettings& operator=(const cFindSettings&) = delete;

    // Length-prefixed; null until first set.
    const unsigned char* FindText() const { return findText_; }
    const unsigned char* ReplaceText() const { return replaceText_; }
    // Each replaces the old text with a copy of at most 255 bytes (an empty
    // text is a text); control bytes other than TAB are dropped, because a
    // mark byte without its block would corrupt the page it is put into.
    // Null clears. False without memory (the old text stays).
    bool SetFindText(const unsigned char* bytes, std::int32_t length);
    bool SetReplaceText(const unsigned char* bytes, std::int32_t length);

    std::uint8_t matchCase = 0;
    std::uint8_t wholeWords = 0;
    std::uint8_t wrapAround = 0;

  private:
    unsigned char* findText_ = nullptr;
    unsigned char* replaceText_ = nullptr;
};

// The program's instance: made at start-up, deleted at shut-down; null
// outside that span.
cFindSettings* GetFindSettings();
// False without memory.
bool CreateFindSettings();
void DeleteFindSettings();
