/*
 * Finds a byte pattern by sliding a window over the text, with a skip table built for one
 * direction when the pattern is set. A searcher needs its text and pattern before the first
 * search; each scan leaves a resume position, which also lets a candidate refused by the
 * whole-word test be passed over. The one-shot function wraps this around a private copy of the
 * pattern, since folding writes to it. The folding tables are shared by the process, and a static
 * copy stands in while the allocated block does not exist.
 */
#include "views/text_search.h"

#include <cstring>
#include <vector>

#include "engine/word_bounds.h"
#include "toolbox/memory.h"

namespace {

unsigned char* gCaseTables = nullptr;

// The largest reach of the word test around a match, each way.
constexpr std::int32_t kWordWindow = 16383;

// Every table starts as the identity; only the first 256 entries, table 0, then map A-Z to a-z, so
// 'A' (65) gives 97.
void FillCaseTables(unsigned char* tables) {
    for (std::int32_t t = 0; t < kSearchCaseTableCount; ++t)
        for (int b = 0; b < 256; ++b)
            tables[t * 256 + b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b)
        tables[b] = static_cast<unsigned char>(b - 'A' + 'a');
}

// Table 0 for the searches that run before start-up or after shut-down
// (tools, tests): the same bytes the block holds.
const unsigned char* StandInTables() {
    // Built on the first call and kept until the process ends, so the returned pointer stays good.
    static const std::vector<unsigned char> tables = [] {
        std::vector<unsigned char> t(kSearchCaseTableCount * 256);
        FillCaseTables(t.data());
        return t;
    }();
    return tables.data();
}

const unsigned char* CaseTables() { return gCaseTables ? gCaseTables : StandInTables(); }

}  // namespace

ResultCode InitSearchCaseTables() {
    if (gCaseTables) return kNoErr;
    auto* block = static_cast<unsigned char*>(NewSizedBlock(kSearchCaseTableCount * 256));
    if (!block) return kMemFullErr;
    FillCaseTables(block);
    gCaseTables = block;
    return kNoErr;
}

void FreeSearchCaseTables() {
    if (!gCaseTables) return;
    FreeSizedBlock(gCaseTables);
    gCaseTables = nullptr;
}

bool SearchCaseTablesReady() { return gCaseTables != nullptr; }

bool IsCaseFoldingTable(std::int32_t index) { return index == 0; }

void cTextSearcher::SetText(const unsigned char* start, std::int32_t length) {
    text_ = start;
    position_ = 0;
    textLength_ = length < 0 ? 0 : length;
    started_ = false;
}

void cTextSearcher::SetPattern(unsigned char* pattern, std::int32_t length, bool matchCase,
                               bool wholeWords, bool forward, std::int32_t charSetIndex) {
    matchCase_ = matchCase;
    wholeWords_ = wholeWords;
    forward_ = forward;
    index_ = charSetIndex < 0 || charSetIndex >= kSearchCaseTableCount ? 0 : charSetIndex;
    // This may point into the shared block, so the searcher must be done before
    // FreeSearchCaseTables releases it.
    table_ = matchCase ? nullptr : CaseTables() + index_ * 256;
    pattern_ = pattern;
    patternLength_ = length < 0 ? 0 : length;
    if (table_ && IsCaseFoldingTable(index_))
        for (std::int32_t i = 0; i < patternLength_; ++i)
            pattern[i] = table_[pattern[i]];
    const std::uint32_t n = static_cast<std::uint32_t>(patternLength_);
    // A byte absent from the pattern can be in no match, so the window may jump wholly past it: n
    // + 1.
    for (std::uint32_t& s : skip_)
        s = n + 1;
    if (patternLength_ == 0) return;
    if (forward) {
        key_ = pattern[0];
        // Later places overwrite earlier ones, leaving the smallest shift, so no match is jumped
        // over: for "aba", a is 3 and then 1, and b is 2.
        for (std::uint32_t i = 0; i < n; ++i)
            skip_[pattern[i]] = n - i;
    } else {
        key_ = pattern[n - 1];
        // Runs from the end so that the pattern's first place for a byte wins, the smallest shift
        // going backward: "abb" gives b 3, then 2, and a 1.
        for (std::uint32_t i = n; i >= 1; --i)
            skip_[pattern[i - 1]] = i;
    }
}

unsigned char cTextSearcher::Fold(unsigned char b) const { return table_ ? table_[b] : b; }

const unsigned char* cTextSearcher::ScanForward() {
    const std::int32_t n = patternLength_;
    std::int32_t p = position_;
    while (p >= 0 && textLength_ - p >= n) {
        // The last window ends at the text's end, so window[n] must not be read.
        const bool last = textLength_ - p == n;
        const unsigned char* window = text_ + p;
        if (Fold(*window) == key_) {
            std::int32_t i = 1;
            while (i < n && Fold(window[i]) == pattern_[i])
                ++i;
            if (i == n) {
                // Resuming by the shift instead of past the match lets overlapping ones be found:
                // "aa" in "aaa" matches at 0 and then at 1.
                position_ = last ? textLength_ : p + static_cast<std::int32_t>(skip_[Fold(window[n])]);
                return window;
            }
        }
        if (last) break;
        p += static_cast<std::int32_t>(skip_[Fold(window[n])]);
    }
    position_ = textLength_;
    return nullptr;
}

const unsigned char* cTextSearcher::ScanBackward() {
    const std::int32_t n = patternLength_;
    // SetText does not know the direction, so the first backward scan sets the start at the last
    // byte.
    if (!started_) {
        started_ = true;
        position_ = textLength_ - 1;
    }
    // p is the window's last byte; its first is p - n + 1.
    std::int32_t p = position_;
    while (p < textLength_ && p >= n - 1) {
        const bool first = p == n - 1;
        const unsigned char* window = text_ + p;
        if (Fold(*window) == key_) {
            std::int32_t i = 1;
            while (i < n && Fold(window[-i]) == pattern_[n - 1 - i])
                ++i;
            if (i == n) {
                position_ = first ? -1 : p - static_cast<std::int32_t>(skip_[Fold(window[-n])]);
                return window - n + 1;
            }
        }
        if (first) break;
        p -= static_cast<std::int32_t>(skip_[Fold(window[-n])]);
    }
    position_ = -1;
    return nullptr;
}

const unsigned char* cTextSearcher::Search() {
    // The scans rely on a pattern of at least one byte, as they compare the key byte first.
    if (patternLength_ == 0 || patternLength_ > textLength_) return nullptr;
    while (true) {
        const unsigned char* match = forward_ ? ScanForward() : ScanBackward();
        if (!match) return nullptr;
        if ((index_ == 0 && !wholeWords_) || IsWholeWordMatch(match)) return match;
    }
}

bool cTextSearcher::IsWholeWordMatch(const unsigned char* matchStart) const {
    if (!wholeWords_) return true;
    const std::int32_t at = static_cast<std::int32_t>(matchStart - text_);
    // Offsets are taken relative to the cut-out piece: a match at 20000 gives from = 3617 and a
    // local offset of 16383.
    const std::int32_t from = at > kWordWindow ? at - kWordWindow : 0;
    const std::int32_t to = textLength_ - at > kWordWindow ? at + kWordWindow : textLength_;
    std::int32_t start = 0, end = 0;
    FindWordInBytes(text_ + from, to - from, at - from, &start, &end);
    return start == at - from && end == at - from + patternLength_;
}

std::int32_t SearchText(const unsigned char* bytes, std::int32_t length, const unsigned char* pattern,
                        std::int32_t patternLength, bool backward, bool matchCase, bool wholeWords,
                        std::int32_t charSetIndex) {
    if (!bytes || !pattern || patternLength <= 0 || length < patternLength) return -1;
    // Find texts are short: the copy stays on the stack unless it is long.
    unsigned char local[256];
    std::vector<unsigned char> heap;
    unsigned char* copy = local;
    if (patternLength > static_cast<std::int32_t>(sizeof local)) {
        heap.assign(pattern, pattern + patternLength);
        copy = heap.data();
    } else {
        std::memcpy(local, pattern, static_cast<std::size_t>(patternLength));
    }
    cTextSearcher searcher;
    searcher.SetText(bytes, length);
    searcher.SetPattern(copy, patternLength, matchCase, wholeWords, !backward, charSetIndex);
    const unsigned char* match = searcher.Search();
    return match ? static_cast<std::int32_t>(match - bytes) : -1;
}
