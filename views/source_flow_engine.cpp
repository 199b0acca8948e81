/*
 * Colours markup source by syntax and keeps the colours right while the text is edited. Replace
 * notes the edited stretch on the view before the base class changes the text; the view recolours
 * it when the changed lines are reported, or Replace does so itself if no report came. Recolouring
 * backs up to a point known to be plain text, scans forward until new and old colouring agree
 * again, and collects the runs in a separate table. Only a complete table replaces the engine's
 * runs, so a failed pass leaves the old colours standing.
 */
#include "views/source_flow_engine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/text_style.h"
#include "toolbox/ascii.h"
#include "views/source_styles.h"

namespace {

bool StartsComment(const unsigned char* t, std::uint32_t at, std::uint32_t length) {
    // All four bytes must lie inside the text, hence the test on the last one before any is read.
    return at + 3 < length && t[at] == '<' && t[at + 1] == '!' && t[at + 2] == '-' && t[at + 3] == '-';
}

// The old run holding a byte, remembered while the pass walks through it.
class cOldRuns {
public:
    // Reads only at and after `from`.
    cOldRuns(const cFlowEngine& engine, std::uint32_t from)
        : runs_(engine.Runs()), text_(engine.Text().BytesFrom(from)) {}

    // Whether the old colours stand in plain text after byte j: after a
    // plain character, after a tag's ">", or after a comment's last byte
    // (a comment's colour ends only where the comment does).
    bool PlainAfter(std::uint32_t j) {
        // The table is searched only when j leaves the remembered run; neighbouring positions are
        // answered from it at once.
        if (j < start_ || j >= end_) Seek(j);
        switch (style_) {
            case kSourceText:
                return true;
            case kSourceTag:
                return text_[j] == '>';
            case kSourceComment:
                return j + 1 == end_;
            default:
                return false;
        }
    }

private:
    void Seek(std::uint32_t j) {
        const std::int32_t k = runs_.BinarySearch(j);
        start_ = runs_.EntryStart(k);
        end_ = runs_.EntryEnd(k);
        style_ = SourceStyleIndex(runs_.ObjectAt(k));
    }

    // A reference to the engine's live table. It still holds the old colours because the pass
    // writes its runs elsewhere.
    const cRunTable& runs_;
    // Indexed by positions in the whole text, although only bytes from the starting point on may
    // be read.
    const unsigned char* text_;
    // Start 1 and end 0 form an empty run that no position lies in, so the first question always
    // looks one up.
    std::uint32_t start_ = 1;
    std::uint32_t end_ = 0;
    int style_ = -1;
};

}  // namespace

// ------------------------------------------------------------ cSourceFlowView

void cSourceFlowView::SetPendingStart(const cTextPos& position, std::uint32_t tailLength) {
    pendingStart_ = position;
    // The end is kept as its distance from the end of the text, which the edit does not alter.
    // Replacing 10 to 20 in 100 bytes notes a tail of 80; with 5 bytes put in, the length is 95
    // and the stretch ends at 15.
    pendingTail_ = tailLength;
    pendingRecolour_ = 1;
}

bool cSourceFlowView::RecolourPendingStretch(std::uint32_t* start, std::uint32_t* end) {
    // Cleared first, so that one edit is recoloured once: Replace checks this flag afterwards.
    pendingRecolour_ = 0;
    if (!engine_) return false;
    const std::uint32_t length = engine_->Text().Length();
    *start = std::min(pendingStart_.offset, length);
    *end = std::max(length >= pendingTail_ ? length - pendingTail_ : *start, *start);
    return RecolorStretch(*static_cast<cSourceFlowEngine*>(engine_), start, end);
}

void cSourceFlowView::RecolourNow() {
    std::uint32_t start = 0, end = 0;
    static_cast<void>(RecolourPendingStretch(&start, &end));  // no lines to draw here
}

void cSourceFlowView::LinesChanged(const cSavedMetrics& saved, std::int32_t firstLine,
                                   std::int32_t lastLine, bool floatsUnchanged) {
    if (!pendingRecolour_) {
        cFlowView::LinesChanged(saved, firstLine, lastLine, floatsUnchanged);
        return;
    }
    std::uint32_t start = 0, end = 0;
    // The new colours go in before the base class handles the lines, so that whatever it draws
    // already shows them.
    const bool recoloured = RecolourPendingStretch(&start, &end);
    cFlowView::LinesChanged(saved, firstLine, lastLine, floatsUnchanged);
    if (!recoloured || !UpdatesEnabled()) return;
    // The stretch may reach lines the edit did not change.
    firstLine = std::max(firstLine, 0);
    lastLine = std::max(lastLine, firstLine);
    const std::int32_t first = engine_->Lines().LineOfOffset(start);
    // The end is exclusive, so the last coloured byte decides the line; an empty stretch falls
    // back on its start.
    const std::int32_t last = engine_->Lines().LineOfOffset(end > start ? end - 1 : start);
    if (first < firstLine) RedrawRange(first, firstLine - 1);
    if (last > lastLine) RedrawRange(lastLine + 1, last);
}

// ---------------------------------------------------------- cSourceFlowEngine

cSourceFlowEngine::cSourceFlowEngine(cPort* port, std::uint8_t flags, std::int8_t defaultBlockKind)
    : cFlowEngine(port, flags, new cSourceFlowView, defaultBlockKind) {}

// The range may come in either order and reach past the end, so both ends are ordered and clamped
// first. This has to happen before the base call, since the tail is measured on the old length.
ResultCode cSourceFlowEngine::Replace(const cTextRange& range, const cInsertSpec& spec) {
    const std::uint32_t total = Text().Length();
    const std::uint32_t start = std::min({range.start.offset, range.end.offset, total});
    const std::uint32_t end = std::min(std::max(range.start.offset, range.end.offset), total);
    cTextPos position = range.start.offset <= range.end.offset ? range.start : range.end;
    position.offset = start;
    SourceView()->SetPendingStart(position, total - end);
    const ResultCode r = cFlowEngine::Replace(range, spec);
    // Nothing was drawn (updates off, lines suspended): the colours follow
    // the text all the same.
    if (SourceView()->RecolourPending()) SourceView()->RecolourNow();
    return r;
}

// Opens a pass: an empty table, no last style and the style objects looked up once for all runs.
// Every pass that starts well must be closed with EndStyling.
ResultCode cSourceFlowEngine::BeginStyling(std::int32_t expectedRuns) {
    styled_.reset(new (std::nothrow) cRunTable(this, 32));
    lastStyle_ = -1;
    styledEnd_ = 0;
    for (int i = 0; i < kSourceStyleCount; ++i) styles_[i] = GetSourceStyle(i);
    styleResult_ = styled_ ? kNoErr : kMemFullErr;
    // Only a guess: the table grows past it as it must.
    if (styled_) static_cast<void>(styled_->SetCapacity(expectedRuns));
    return styleResult_;
}

void cSourceFlowEngine::EndStyling() {
    styled_.reset();
    lastStyle_ = -1;
}

// Appends count bytes in a style. Ends add up from the start of the pass, not of the text. The
// first error sticks: later calls do nothing, and the caller sees it in StylingResult.
void cSourceFlowEngine::StyleRun(std::uint32_t count, int style) {
    if (count == 0 || !styled_ || styleResult_ != kNoErr) return;
    const std::int32_t n = styled_->Count();
    styledEnd_ += count;
    // Neighbours of one style become a single run: 4 tag bytes followed by 1 more give one entry
    // ending at 5.
    if (n > 0 && (style == kSourceStyleContinues || style == lastStyle_)) {
        styled_->SetEntry(n - 1, styledEnd_);
        return;
    }
    // With no run before it there is nothing to continue, so the bytes count as plain text.
    if (style == kSourceStyleContinues) style = kSourceText;
    cTextStyle* object = style >= 0 && style < kSourceStyleCount ? styles_[style] : nullptr;
    if (!object) {
        styleResult_ = kParamErr;
        return;
    }
    object->Retain();
    styleResult_ = styled_->AppendStyle(styledEnd_, object);
    lastStyle_ = style;
}

// ------------------------------------------------------------- the colouring

void ColorComment(cSourceFlowEngine& engine, std::uint32_t, std::uint32_t length) {
    engine.StyleRun(length, kSourceComment);
}

// Splits a tag into coloured parts whose lengths add up to length exactly; RecolorStretch rejects
// a pass that leaves bytes out. For <a href="x"> the parts are 2 tag bytes, 6 for the blank, the
// name and the "=", 3 for the quoted value and 1 for the ">".
void ColorTag(cSourceFlowEngine& engine, std::uint32_t start, std::uint32_t length) {
    if (length == 0) return;
    const unsigned char* t = engine.Text().BytesFrom(start) + start;
    if (length > 6 && std::memcmp(t, "<!--", 4) == 0 && std::memcmp(t + length - 3, "-->", 3) == 0) {
        engine.StyleRun(length, kSourceComment);
        return;
    }
    // The "<" or "</" and the name.
    std::uint32_t i = 0;
    while (length - i >= 2 && !IsAsciiAlnum(t[i])) ++i;
    while (i < length && IsAsciiAlnum(t[i])) ++i;
    engine.StyleRun(i, kSourceTag);
    while (i < length) {
        if (length - i == 1) {
            // A tag cut off by the end of the text may end in another character, which keeps the
            // colour before it.
            const bool bracket = t[i] == '>' || t[i] == '<';
            engine.StyleRun(1, bracket ? kSourceTag : kSourceStyleContinues);
            return;
        }
        // Names up to an "=", valueless ones among them, and the "=".
        std::uint32_t j = i;
        while (length - j >= 2 && t[j] != '=') ++j;
        // Without an "=" the search stops at the last byte, which is left for the next round to
        // colour as a bracket.
        if (t[j] == '=') ++j;
        engine.StyleRun(j - i, kSourceAttrName);
        // Blanks, then the value; a quoted part takes blanks too.
        std::uint32_t k = j;
        while (length - k >= 2 && t[k] < 33) ++k;
        while (length - k >= 2 && t[k] > 32) {
            if (t[k] == '"') {
                ++k;
                while (length - k >= 2 && t[k] != '"') ++k;
                // Takes the closing quote in, but never the last byte of the tag.
                if (length - k >= 2) ++k;
            } else {
                ++k;
            }
        }
        engine.StyleRun(k - j, kSourceAttrValue);
        i = k;
    }
}

// Scans from a plain-text position and returns where it stopped, which is the end of the text or a
// point at or after minimumEnd. The runs sent to the engine cover exactly that stretch.
std::uint32_t ColorRange(cSourceFlowEngine& engine, std::uint32_t start, std::uint32_t minimumEnd) {
    // Everything read lies at or after the start.
    const unsigned char* t = engine.Text().BytesFrom(start);
    const std::uint32_t length = engine.Text().Length();
    cOldRuns old(engine, start);
    enum { kText, kTag, kComment } state = kText;
    std::uint32_t n = 0;  // bytes of the token in progress
    std::uint32_t s = start;
    std::uint32_t i = start;
    // Asked only when the new scan is in plain text. If the old colours are plain there too,
    // everything after it would come out as before, so the pass can stop.
    auto inStep = [&](std::uint32_t y) { return y >= minimumEnd && y < length && old.PlainAfter(y - 1); };
    while (i < length) {
        if (state == kText) {
            if (t[i] != '<') {
                // Until the earliest stop, plain text runs on to the next "<".
                if (i + 1 < minimumEnd) {
                    // Stops one byte short, so that the step onto minimumEnd is made singly and
                    // tested for agreement.
                    const std::uint32_t limit = std::min(minimumEnd - 1, length);
                    const void* lt = std::memchr(t + i, '<', limit - i);
                    const std::uint32_t to = lt ? static_cast<std::uint32_t>(static_cast<const unsigned char*>(lt) - t)
                                                : limit;
                    if (to > i) {
                        n += to - i;
                        i = to;
                        continue;
                    }
                }
                ++n;
                ++i;
                if (inStep(i)) break;
                continue;
            }
            engine.StyleRun(n, kSourceText);
            s = i;
            if (StartsComment(t, i, length)) {
                state = kComment;
                // The opening's four bytes are counted at once, so its dashes are not taken for a
                // closing.
                n = 4;
                i += 4;
            } else {
                state = kTag;
                n = 1;
                ++i;
            }
            continue;
        }
        const void* gt = std::memchr(t + i, '>', length - i);
        // An unclosed tag or comment takes the rest of the text and is coloured below the loop.
        if (!gt) {
            n += length - i;
            i = length;
            break;
        }
        const auto k = static_cast<std::uint32_t>(static_cast<const unsigned char*>(gt) - t);
        n += k - i;
        i = k + 1;
        // A tag ends at the first ">", even one inside quotes. A comment also needs two dashes
        // before it and more than its opening: "<!-->" stays open, "<!--->" closes.
        if (state == kTag) {
            ColorTag(engine, s, n + 1);
        } else if (n > 4 && t[k - 1] == '-' && t[k - 2] == '-') {
            ColorComment(engine, s, n + 1);
        } else {
            ++n;  // a ">" inside the comment
            continue;
        }
        state = kText;
        n = 0;
        // No bytes are waiting here, so the pass can return without the final colouring.
        if (inStep(i)) return i;
    }
    // Colours the token still in progress, which is plain text up to the agreed stop or whatever
    // the text ended in.
    switch (state) {
        case kText:
            engine.StyleRun(n, kSourceText);
            break;
        case kTag:
            ColorTag(engine, s, n);
            break;
        case kComment:
            ColorComment(engine, s, n);
            break;
    }
    return i;
}

// Position 0 is judged by the text itself; every other one by the colour it has now, so the answer
// there is only as good as the last colouring.
bool IsCommentAt(std::uint32_t position, const cFlowEngine& engine) {
    if (position == 0) return StartsComment(engine.Text().BytesFrom(0), 0, engine.Text().Length());
    if (position >= engine.Runs().TextLength()) return false;
    return SourceStyleIndex(engine.Runs().RunAt(position, false, nullptr)) == kSourceComment;
}

// Walks back run by run to the nearest point where a scan may begin in plain text. For a change at
// 4 in "ab<bx>", byte 3 is inside a tag whose run starts at 2, byte 1 is plain, and the pass
// starts at 2. Each turn moves to an earlier run, so the loop ends at 0 at the latest.
std::uint32_t FindRecolorStart(const cFlowEngine& engine, std::uint32_t stretchStart) {
    const cTextBuffer& text = engine.Text();
    const cRunTable& runs = engine.Runs();
    if (stretchStart == 0 || runs.Count() == 0) return 0;
    std::uint32_t j = std::min(stretchStart, runs.TextLength()) - 1;
    for (;;) {
        const std::int32_t k = runs.BinarySearch(j);
        const std::uint32_t runStart = runs.EntryStart(k);
        const int style = SourceStyleIndex(runs.ObjectAt(k));
        if (style == kSourceText || (style == kSourceTag && text.ByteAt(j) == '>')) return j + 1;
        // A comment's colour begins where the comment does, in plain text.
        if (IsCommentAt(j, engine)) return runStart;
        // Inside a tag (or a stretch of unknown colour): on to the run before.
        if (runStart == 0) return 0;
        j = runStart - 1;
    }
}

std::uint32_t FindRecolorEnd(const cFlowEngine& engine, std::uint32_t stretchStart,
                             std::uint32_t stretchEnd) {
    const std::uint32_t length = engine.Text().Length();
    const std::uint32_t past = stretchEnd + 1;
    if (stretchStart == 0 || stretchEnd >= length) return past;
    // The comment went on past the change: the pass runs at least to the end
    // of the old one, whatever the change closed or opened inside it.
    if (!IsCommentAt(stretchStart - 1, engine) || !IsCommentAt(stretchEnd, engine)) return past;
    const unsigned char* t = engine.Text().BytesFrom(stretchEnd);  // the search reads nothing before it
    for (std::uint32_t i = stretchEnd; i + 2 < length; ++i) {
        // The search leaves out the last two bytes, so both bytes after a dash found here can be
        // read.
        const void* dash = std::memchr(t + i, '-', length - 2 - i);
        if (!dash) break;
        i = static_cast<std::uint32_t>(static_cast<const unsigned char*>(dash) - t);
        // The pass must take in the closing bytes: a "-->" found at 30 gives 33.
        if (t[i + 1] == '-' && t[i + 2] == '>') return std::max(i + 3, past);
    }
    // The comment is never closed, so it reaches to the end of the text.
    return length;
}

// On entry start and end give the edited stretch; on success they give the wider one that was
// recoloured. On false they are left as they were, and so LinesChanged redraws nothing more.
bool RecolorStretch(cSourceFlowEngine& engine, std::uint32_t* start, std::uint32_t* end) {
    const std::uint32_t length = engine.Text().Length();
    if (length == 0 || !GetSourceStyle(kSourceText)) return false;
    const std::uint32_t a = std::min(*start, length);
    const std::uint32_t b = std::min(std::max(*end, a), length);
    const std::uint32_t from = FindRecolorStart(engine, a);
    const std::uint32_t minimumEnd = FindRecolorEnd(engine, a, b);
    // About as many runs as the old colours had there, more when the change
    // opened a comment or a tag.
    const std::uint32_t guess = static_cast<std::uint32_t>(engine.Runs().CountRuns(from, length - from));
    // The cap keeps the count within a signed 32-bit value whatever the guess.
    if (engine.BeginStyling(static_cast<std::int32_t>(std::min<std::uint32_t>(guess, 1u << 20)) + 8) != kNoErr)
        return false;
    const std::uint32_t to = ColorRange(engine, from, minimumEnd);
    cRunTable* styled = engine.StyledRuns();
    // The table must cover the scanned stretch to the byte before it may go in; otherwise the runs
    // would no longer match the text.
    bool done = engine.StylingResult() == kNoErr && styled->TextLength() == to - from;
    if (done) {
        cRunTable& runs = engine.Runs();
        // A pass over the whole text hands over its table outright instead of splicing it in.
        if (from == 0 && to == length) {
            runs.TakeStorage(*styled);
        } else {
            done = runs.ReplaceSpanRuns(from, *styled) == kNoErr;
        }
    }
    // Closes the pass whether or not the runs were taken, and only after their last use, as it
    // deletes the table.
    engine.EndStyling();
    if (!done) return false;
    *start = from;
    *end = to;
    return true;
}
