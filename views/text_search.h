// Byte search over an engine's text: forward or backward, with or without
// case, optionally as a whole word. The shift of each step comes from the
// byte just past the current window, so most windows cost one table lookup.
// Case folding goes through one of 32 tables chosen by the character-set
// index; only table 0 folds (ASCII letters), the others compare bytes as
// they are.
#pragma once
#include <cstdint>

#include "toolbox/result.h"

inline constexpr std::int32_t kSearchCaseTableCount = 32;

// The tables live from the application's start to its end; without them
// the search still folds ASCII letters for index 0. Start-up fails with
// -108 without memory for the block.
ResultCode InitSearchCaseTables();
void FreeSearchCaseTables();
bool SearchCaseTablesReady();
bool IsCaseFoldingTable(std::int32_t index);

class cTextSearcher {
  public:
    cTextSearcher() = default;
    cTextSearcher(const cTextSearcher&) = delete;
    cTextSearcher& operator=(const cTextSearcher&) = delete;

    void SetText(const unsigned char* start, std::int32_t length);
    // The pattern is read in place (the caller keeps it alive) and folded
    // when case does not matter; an index outside 0-31 is 0.
    void SetPattern(unsigned char* pattern, std::int32_t length, bool matchCase, bool wholeWords,
                    bool forward, std::int32_t charSetIndex);
    // The next match in the search's direction, or null; a later call goes
    // on from where this one left off.
    const unsigned char* Search();
    bool IsWholeWordMatch(const unsigned char* matchStart) const;

  private:
    unsigned char Fold(unsigned char b) const;
    const unsigned char* ScanForward();
    const unsigned char* ScanBackward();

    std::uint32_t skip_[256] = {};
    const unsigned char* text_ = nullptr;
    std::int32_t position_ = 0;  // where the next scan resumes
    const unsigned char* pattern_ = nullptr;
    const unsigned char* table_ = nullptr;  // null: bytes compare as they are
    std::int32_t index_ = 0;
    std::int32_t textLength_ = 0;
    std::int32_t patternLength_ = 0;
    unsigned char key_ = 0;
    bool matchCase_ = true;
    bool wholeWords_ = false;
    bool forward_ = true;
    bool started_ = false;
};

// The offset from bytes of the first match (forward) or of the last one
// (backward), or -1. An empty pattern matches nothing.
std::int32_t SearchText(const unsigned char* bytes, std::int32_t length, const unsigned char* pattern,
                        std::int32_t patternLength, bool backward, bool matchCase, bool wholeWords,
                        std::int32_t charSetIndex);
