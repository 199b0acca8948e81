/*
 * Holds the look of a text run as a value, uses it to measure, break and draw bytes, and keeps
 * equal pooled styles as one object. The setters keep an additive hash in step with the fields,
 * and the pool sorts and finds its entries by that hash, so a style must not change once pooled. A
 * change record is applied to an unpooled style, which Intern can then trade for its pooled equal.
 * Measuring and drawing read the current port, so SetupPort has to select the font first. A dying
 * pooled style takes itself out of the pool.
 */
#include "engine/text_style.h"

#include <algorithm>
#include <cassert>

#include "engine/draw_context.h"
#include "toolbox/graphics.h"
#include "toolbox/memory.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"

namespace {

cTextStylePool* gInstalledPool = nullptr;

std::int8_t ClampSize(int size) { return static_cast<std::int8_t>(std::clamp(size, 1, 7)); }

}  // namespace

// Never null: without an installed pool, a local static one is built on first use and serves
// instead.
cTextStylePool* GetStylePool() {
    if (gInstalledPool) return gInstalledPool;
    static cTextStylePool processPool;
    return &processPool;
}

// The pool is borrowed, not owned. Swap it only while no style is pooled, because ~cTextStyle
// calls Remove on the pool that is current at that time.
void SetStylePool(cTextStylePool* pool) { gInstalledPool = pool; }

// cTextStyle

cTextStyle::cTextStyle() { hash_ = ComputeHash(); }

cTextStyle::~cTextStyle() {
    if (pooled_) GetStylePool()->Remove(this);
}

void cTextStyle::AssertMutable() const { assert(!pooled_ && "a pooled style never changes"); }

// A plain sum modulo 2^32, so a setter can add the difference of one field and leave the rest.
// Different styles can share a sum: red 5 with blue 0 hashes like red 0 with blue 5.
std::uint32_t cTextStyle::ComputeHash() const {
    std::uint32_t h = bits_;
    h += static_cast<std::uint32_t>(static_cast<std::int32_t>(size_));
    h += color_.red;
    h += color_.green;
    h += color_.blue;
    h += static_cast<std::uint32_t>(static_cast<std::int32_t>(face_));
    h += link_.Hash();
    return h;
}

cRunObject* cTextStyle::Clone() const {
    if (!AllocationAllowed()) return nullptr;
    auto* copy = new cTextStyle;
    if (copy->CopyFrom(*this) != kNoErr) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

ResultCode cTextStyle::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    if (other.GetKind() != kTextStyleKind) return kParamErr;
    AssertMutable();
    const auto& style = static_cast<const cTextStyle&>(other);
    ResultCode r = cRunObject::CopyFrom(other);
    if (r != kNoErr) return r;
    bits_ = style.bits_;
    doubleByte_ = style.doubleByte_;
    face_ = style.face_;
    color_ = style.color_;
    size_ = style.size_;
    r = link_.CopyFrom(&style.link_);
    // Done even when the link copy failed: the other fields have already changed and the hash must
    // match them.
    hash_ = ComputeHash();
    return r;
}

bool cTextStyle::Equals(const cRunObject& other) const {
    if (&other == this) return true;
    if (other.GetKind() != kTextStyleKind) return false;
    const auto& s = static_cast<const cTextStyle&>(other);
    // Different hashes prove the styles unequal; equal ones prove nothing, so the fields, link and
    // extra attributes are compared too.
    if (hash_ != s.hash_ || bits_ != s.bits_ || size_ != s.size_ || face_ != s.face_ || color_ != s.color_)
        return false;
    if (!link_.Equals(s.link_)) return false;
    const cAttrList* a = ExtraAttrs();
    const cAttrList* b = s.ExtraAttrs();
    if (!a || !b) return a == b;
    return a->Equals(b);
}

const cLinkRef* cTextStyle::GetLink() const { return link_.URL() ? &link_ : nullptr; }

ResultCode cTextStyle::SetLink(const cLinkRef* link) {
    AssertMutable();
    const ResultCode r = link_.CopyFrom(link);
    hash_ = ComputeHash();
    return r;
}

void cTextStyle::SetStyleBits(std::uint32_t bits) {
    AssertMutable();
    hash_ += bits - bits_;
    bits_ = bits;
}

void cTextStyle::AddStyleBits(std::uint32_t bits) {
    AssertMutable();
    // Script text carries no other style bits: with the bit in either word, the rest, the colour,
    // size and link are dropped, while face and extra attributes stay.
    if ((bits | bits_) & kStyleScript) {
        bits_ = kStyleScript;
        color_ = kUnsetColor;
        size_ = 0;
        link_.Clear();
        hash_ = ComputeHash();
        return;
    }
    std::uint32_t next = bits_ | bits;
    if ((next & kStyleSup) && (next & kStyleSub)) {
        // The one the added bits did not bring goes; both added: subscript goes.
        if ((bits & kStyleSup) && (bits & kStyleSub))
            next &= ~kStyleSub;
        else if (bits & kStyleSup)
            next &= ~kStyleSub;
        else
            next &= ~kStyleSup;
    }
    SetStyleBits(next);
}

void cTextStyle::ClearStyleBits(std::uint32_t bits) { SetStyleBits(bits_ & ~bits); }

void cTextStyle::SetSize(std::int8_t size) {
    AssertMutable();
    // 0 stands for no size of its own; other values are held to 1 to 7, so 9 becomes 7 and -2
    // becomes 1.
    const std::int8_t next = size == 0 ? 0 : ClampSize(size);
    hash_ += static_cast<std::uint32_t>(static_cast<std::int32_t>(next) - size_);
    size_ = next;
}

void cTextStyle::SetColor(const cRgbColor& color) {
    AssertMutable();
    hash_ += (static_cast<std::uint32_t>(color.red) + color.green + color.blue) -
             (static_cast<std::uint32_t>(color_.red) + color_.green + color_.blue);
    color_ = color;
}

void cTextStyle::SetFace(std::int8_t face) {
    AssertMutable();
    hash_ += static_cast<std::uint32_t>(static_cast<std::int32_t>(face) - face_);
    face_ = face;
    doubleByte_ = 0;
}

void cTextStyle::Reset() {
    AssertMutable();
    bits_ = 0;
    color_ = kUnsetColor;
    face_ = 0;
    doubleByte_ = 0;
    size_ = 0;
    link_.Clear();
    SetExtraAttrs(nullptr);
    hash_ = ComputeHash();
}

// Records of an unexpected class, and link, size and colour changes on script text, are passed
// over with kNoErr; only SetLink can report a failure.
ResultCode cTextStyle::ApplyChange(const cChangeRecord& record) {
    const bool script = IsScriptText();
    if (record.kind == kChangeLink) {
        const auto* urlRecord = dynamic_cast<const cUrlChangeRecord*>(&record);
        if (!urlRecord || script) return kNoErr;
        return SetLink(urlRecord->link);
    }
    const auto* styleRecord = dynamic_cast<const cStyleChangeRecord*>(&record);
    if (!styleRecord) return kNoErr;
    const cTextStyle& carried = styleRecord->Style();
    if (record.kind == kChangeSize) {
        if (script) return kNoErr;
        int size = 0;
        // A relative step counts from 3 when no size is set, and 3 is stored as 0, so the two
        // forms of that size intern to one object. Unset with step 2 gives 5; 5 with step -2 gives
        // 3, stored as 0; 6 with step 4 is clamped to 7.
        if (record.flags & kSizeRelative)
            size = ClampSize((size_ == 0 ? 3 : size_) + styleRecord->sizeStep);
        else
            size = carried.size_;
        SetSize(static_cast<std::int8_t>(size == 3 ? 0 : size));
    } else if (record.kind == kChangeFace) {
        if (record.flags & kFaceAddBits)
            AddStyleBits(carried.bits_);
        else if (record.flags & kFaceRemoveBits)
            ClearStyleBits(carried.bits_);
        else
            SetStyleBits(carried.bits_);
    } else if (record.kind == kChangeScript) {
        SetFace(carried.face_);
    } else if (record.kind == kChangeColor) {
        if (!script) SetColor(carried.color_);
    }
    return kNoErr;
}

// Measuring and breaking through a table of character widths.

void cTextStyle::PositionInWidths(const float* widths, const unsigned char* bytes, std::int32_t length, float x,
                                  cTextPos* position) {
    *position = {};
    if (x <= 0.0f || length <= 0) return;
    float sum = 0.0f;
    for (std::int32_t i = 0; i < length; ++i) {
        const float w = widths[bytes[i]];
        // An x on a boundary belongs to the character before it. With two widths of 10, x 10 gives
        // offset 1 with 1, x 14 gives 1 with 0, and x 16 gives 2 with 1.
        if (sum + w >= x) {
            // At or before the middle the caret goes before the character.
            if (x <= sum + w / 2.0f)
                *position = {static_cast<std::uint32_t>(i), 0};
            else
                *position = {static_cast<std::uint32_t>(i + 1), 1};
            return;
        }
        sum += w;
    }
    *position = {static_cast<std::uint32_t>(length), 1};
}

bool cTextStyle::FindBreak(const unsigned char* bytes, std::int32_t end, std::int32_t* position,
                           bool mayOverflow) const {
    // In a face other than 0 words are not looked for: the position stays where the width ran out.
    if (face_ != 0) return false;
    if (*position >= end) return false;
    std::int32_t start = 0;
    bool blank = false;
    const std::int32_t length = FindWordBounds(bytes, end, *position, &start, &blank);
    if (blank) {
        *position = start + length;
        return false;
    }
    // A word at offset 0 leaves no earlier break, so with mayOverflow the line takes all of it and
    // the blanks after it; otherwise the position goes back to 0.
    if (start == 0 && mayOverflow) {
        std::int32_t next = start + length;
        if (next < end) {
            std::int32_t blankStart = 0;
            bool isBlank = false;
            const std::int32_t blanks = FindWordBounds(bytes, end, next, &blankStart, &isBlank);
            if (isBlank) next = blankStart + blanks;
        }
        *position = next;
        return true;
    }
    *position = start;
    return false;
}

// Returns 2 when the bytes up to end fit, 1 when a word overflowed, 0 for an ordinary break. With
// widths of 10, start 0, 40 left and the bytes "ab cd", four fit; if the word found there starts
// at 3, the break goes back to it, the count is 3 and 10 is left.
int cTextStyle::BreakInWidths(const float* widths, const unsigned char* bytes, std::int32_t end, std::int32_t start,
                              float* remainingWidth, bool mayOverflow, std::int32_t* count) const {
    float fitted = 0.0f;
    std::int32_t limit = start;
    while (limit < end && fitted + widths[bytes[limit]] <= *remainingWidth) fitted += widths[bytes[limit++]];
    if (limit >= end) {
        *count = end - start;
        *remainingWidth -= fitted;
        return 2;
    }
    std::int32_t position = limit;
    const bool overflowed = FindBreak(bytes, end, &position, mayOverflow);
    // A word that began before start gives a position below it: the count is then negative and the
    // width is left uncorrected, as those earlier bytes were not measured here.
    if (position >= start) {
        if (position < limit) {
            for (std::int32_t i = position; i < limit; ++i) fitted -= widths[bytes[i]];
        } else {
            for (std::int32_t i = limit; i < position; ++i) fitted += widths[bytes[i]];
        }
    }
    *count = position - start;
    *remainingWidth -= fitted;
    return overflowed ? 1 : 0;
}

// Measuring and drawing through the current port.

namespace {

const float* CurrentWidths() {
    static const float kNone[256] = {};
    const float* widths = gCurrentPort ? gCurrentPort->GetCharWidths() : nullptr;
    return widths ? widths : kNone;
}

std::int32_t KindOf(const cDrawContext* context) { return context ? context->blockKind : 0; }

}  // namespace

void cTextStyle::SetupPort(const cDrawContext* context, std::uint32_t flags, bool forDrawing) {
    if (!gFontSetTable || !gCurrentPort) return;
    std::uint32_t word = bits_;
    if (forDrawing && link_.URL()) word |= kStyleLink;
    const cRgbColor* color = (flags & 0x2) ? &kBlackColor : &color_;
    gFontSetTable->SelectFont(KindOf(context), face_, word, size_, color, forDrawing);
    // Must follow SelectFont, whose size it reduces: 24 becomes 18, while 10 gives 7 and is raised
    // to 9.
    if (bits_ & (kStyleSup | kStyleSub))
        gCurrentPort->SetFontSize(std::max(gCurrentPort->GetFontSize() * 3 / 4, 9));
}

std::int32_t cTextStyle::GetMetrics(const cDrawContext* context, std::int32_t* ascent) const {
    cFontMetrics m;
    if (gFontSetTable) gFontSetTable->GetMetrics(KindOf(context), face_, bits_, size_, &m);
    std::int32_t a = m.ascent, d = m.descent;
    // Worked out from the full-size font; Draw uses the same formula, so the two must change
    // together. Ascent 10, descent 3 and leading 1 give 5, so a superscript line is 15 + 3 + 1 =
    // 19 high instead of 14.
    const std::int32_t shift = 2 * m.descent - m.leading;
    if (bits_ & kStyleSup) a += shift;
    if (bits_ & kStyleSub) d += shift;
    if (ascent) *ascent = a;
    return a + d + m.leading;
}

bool cTextStyle::SelectAndMeasure(const cDrawContext* context, bool quick, std::int32_t* lineHeight,
                                  std::int32_t* ascent) {
    const bool plain = IsPlainDefault();
    // This way out selects no font and leaves lineHeight and ascent unwritten, so the caller needs
    // its own values for them.
    if (quick && plain) return true;
    SetupPort(context, 0, false);
    const std::int32_t height = GetMetrics(context, ascent);
    if (lineHeight) *lineHeight = height;
    return plain;
}

void cTextStyle::MeasureWidth(float* width, const unsigned char* bytes, std::int32_t length) {
    const float* widths = CurrentWidths();
    float sum = 0.0f;
    for (std::int32_t i = 0; i < length; ++i) sum += widths[bytes[i]];
    *width = sum;
}

void cTextStyle::XOfOffset(float* x, const unsigned char* bytes, std::int32_t length) { MeasureWidth(x, bytes, length); }

void cTextStyle::PositionAtX(const unsigned char* bytes, std::int32_t length, float x, cTextPos* position) {
    PositionInWidths(CurrentWidths(), bytes, length, x, position);
}

int cTextStyle::BreakLine(const unsigned char* bytes, std::int32_t end, std::int32_t start, float* remainingWidth,
                          bool mayOverflow, std::int32_t* count) {
    return BreakInWidths(CurrentWidths(), bytes, end, start, remainingWidth, mayOverflow, count);
}

void cTextStyle::Draw(const unsigned char* bytes, std::int32_t length, float runWidth, const cDrawContext* context,
                      cShortPoint lineOrigin, std::int16_t baselineOffset) {
    cPort* port = gCurrentPort;
    if (!port || length <= 0) return;
    if (!(bits_ & (kStyleSup | kStyleSub | kStyleStrike))) {
        port->DrawText(bytes, length);
        return;
    }
    const cShortPoint pen = port->GetPenPosition();
    cFontMetrics reduced;
    port->GetFontMetrics(&reduced);
    const std::int32_t a = reduced.ascent;
    const std::int32_t index = port->GetFontIndex();
    const std::int32_t size = port->GetFontSize();
    const std::uint8_t style = port->GetFontStyle();
    cFontMetrics full;
    if (gFontSetTable) gFontSetTable->GetMetrics(KindOf(context), face_, bits_, size_, &full);
    // The lookup above may have changed the port's font, so what was read before it is put back.
    port->SetFontIndex(index);
    port->SetFontSize(size);
    port->SetFontStyle(style);
    const std::int32_t A = full.ascent, D = full.descent, L = full.leading;
    const std::int32_t H = A + D + L, S = 2 * D - L;
    const std::int32_t baseline = lineOrigin.v + baselineOffset;
    // top is the upper edge of the text, and top + a its baseline. With baseline 100, a 7, A 10, D
    // 3 and L 1, S is 5 and H 14: superscript gets top 85 and baseline 92, subscript top 99 and
    // baseline 106. With both bits, subscript wins.
    std::int32_t top = baseline - a;
    if (bits_ & kStyleSup) top = baseline - A - S;
    if (bits_ & kStyleSub) top = baseline + H - A - S;
    if (bits_ & (kStyleSup | kStyleSub)) port->MoveTo(pen.h, static_cast<std::int16_t>(top + a));
    port->DrawText(bytes, length);
    if (bits_ & kStyleStrike) {
        const cShortPoint after = port->GetPenPosition();
        port->MoveTo(pen.h, static_cast<std::int16_t>(top + (2 * a) / 3));
        port->LineBy(static_cast<std::int16_t>(static_cast<std::int32_t>(runWidth + 0.5f)), 0);
        port->MoveTo(after.h, after.v);
    }
}

// cTextStylePool

cTextStylePool::cTextStylePool() : cDynArray(sizeof(cTextStyle*), 20) {}

cTextStylePool::~cTextStylePool() {
    // Styles still alive outlive the pool: they must not reach back into it.
    for (std::int32_t i = 0; i < Count(); ++i) EntryAt(i)->pooled_ = false;
}

// Gives the first entry whose hash is not below the key, so callers can walk forward over equal
// hashes. Comparison is signed: 0xFFFFFFFF reads as -1 and sorts before 0.
std::int32_t cTextStylePool::SearchHash(std::uint32_t hash, bool* found) const {
    const auto key = static_cast<std::int32_t>(hash);
    std::int32_t lo = 0, hi = Count();
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (EntryAt(mid)->Hash() < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < Count() && EntryAt(lo)->Hash() == key;
    return lo;
}

cTextStyle* cTextStylePool::Find(const cTextStyle& style) {
    if (lastHit_ && lastHit_->Equals(style)) return lastHit_;
    bool found = false;
    for (std::int32_t i = SearchHash(style.hash_, &found); found && i < Count() && EntryAt(i)->hash_ == style.hash_;
         ++i) {
        if (EntryAt(i)->Equals(style)) {
            lastHit_ = EntryAt(i);
            return lastHit_;
        }
    }
    return nullptr;
}

// Does not look for an equal style: Find must have failed first, or the pool would hold
// duplicates. On failure the style stays unpooled and the caller keeps its reference.
ResultCode cTextStylePool::Insert(cTextStyle* style) {
    bool found = false;
    const std::int32_t at = SearchHash(style->hash_, &found);
    if (!cDynArray::Insert(at, &style, 1)) return kMemFullErr;
    style->pooled_ = true;
    lastHit_ = style;
    return kNoErr;
}

void cTextStylePool::Remove(cTextStyle* style) {
    // This runs from the style's destructor, so a lastHit_ left in place would make the next Find
    // read a dead object.
    if (lastHit_ == style) lastHit_ = nullptr;
    bool found = false;
    for (std::int32_t i = SearchHash(style->hash_, &found); found && i < Count() && EntryAt(i)->hash_ == style->hash_;
         ++i) {
        if (EntryAt(i) == style) {
            RemoveElements(i, 1);
            style->pooled_ = false;
            return;
        }
    }
}

cTextStyle* cTextStylePool::Intern(cTextStyle* style) {
    if (style->pooled_) return style;
    if (style->shared_) {
        // A shared style changes colour later: the pool gets a copy of it.
        cTextStyle* pooled = InternCopy(*style);
        style->Release();
        return pooled;
    }
    if (cTextStyle* pooled = Find(*style)) {
        pooled->Retain();
        style->Release();
        return pooled;
    }
    if (Insert(style) != kNoErr) {
        style->Release();
        return nullptr;
    }
    return style;
}

cTextStyle* cTextStylePool::InternCopy(const cTextStyle& style) {
    if (cTextStyle* pooled = Find(style)) {
        pooled->Retain();
        return pooled;
    }
    auto* copy = static_cast<cTextStyle*>(style.Clone());
    if (!copy) return nullptr;
    // The clone is not shared, so Intern cannot come back here: its own Find misses again and the
    // clone itself goes in.
    return Intern(copy);
}
