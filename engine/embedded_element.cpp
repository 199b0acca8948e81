/*
 * Makes an embedded object behave like one unbreakable piece of text in a line. The line formatter
 * asks for its width and break, lets it raise the line's height and ascent, and then calls
 * PlaceAt, which stores the rects that drawing and hit tests rely on. Sizes include the frame
 * insets, while bounds_ covers the content alone. Until it is placed, an element counts as empty
 * and is not drawn.
 */
#include "engine/embedded_element.h"

#include <algorithm>

#include "engine/draw_context.h"
#include "toolbox/graphics.h"

namespace {
// One switch shared by all elements. Hidden markers have size zero, so flipping it changes line
// widths, yet setting it starts no layout or redraw.
bool gInvisiblesShown = false;
} // namespace

void SetInvisiblesShown(bool shown) {
    gInvisiblesShown = shown;
}
bool InvisiblesShown() {
    return gInvisiblesShown;
}

ResultCode cEmbeddedElement::CopyFrom(const cRunObject& other) {
    if (&other == this) return kNoErr;
    const ResultCode r = cRunObject::CopyFrom(other);
    if (r != kNoErr) return r;
    // Another kind of run object has no alignment to give, so the present one stays.
    if (const auto* element = dynamic_cast<const cEmbeddedElement*>(&other))
        alignment_ = element->alignment_;
    placement_ = {};
    return kNoErr;
}

ResultCode cEmbeddedElement::ApplyChange(const cChangeRecord& record) {
    if (record.kind == kChangeAlignment) {
        if (const auto* byteRecord = dynamic_cast<const cByteChangeRecord*>(&record)) {
            // The value 255 stands for bottom alignment; other values are taken as they are.
            alignment_ = byteRecord->value == 255 ? std::uint8_t{kAlignBottom} : byteRecord->value;
            placement_ = {};
        }
    }
    return kNoErr;
}

bool cEmbeddedElement::IsHidden() const {
    return (GetFlags() & kRunInvisibleMarker) != 0 && !gInvisiblesShown;
}

// Only a top and bottom that are both zero count as empty, which is the state ResetBounds leaves;
// a rect from 0 to 20 does not.
bool cEmbeddedElement::IsEmptyOrHidden() const {
    return (bounds_.top == 0 && bounds_.bottom == 0) || IsHidden();
}

void cEmbeddedElement::GetFrameInsets(cShortRect* insets) const {
    const std::uint32_t flags = GetFlags();
    std::int16_t w = 0;
    // For a live run the insets depend on the selection, so selecting it can change its size and
    // the line's layout.
    if (!IsHidden() && (((flags & kRunLive) && selected_) || (flags & kRunIsElement)))
        w = static_cast<std::int16_t>(GetFrameWidth());
    *insets = {w, w, w, w};
}

void cEmbeddedElement::GetSize(std::int32_t* height, std::int32_t* width) const {
    if (IsHidden()) {
        *height = *width = 0;
        return;
    }
    std::int32_t h = 0, w = 0;
    GetContentSize(&h, &w);
    cShortRect insets;
    GetFrameInsets(&insets);
    *height = h + insets.top + insets.bottom;
    *width = w + insets.left + insets.right;
}

void cEmbeddedElement::GetOuterRect(cShortRect* rect) const {
    cShortRect insets;
    GetFrameInsets(&insets);
    *rect = {static_cast<std::int16_t>(bounds_.top - insets.top),
             static_cast<std::int16_t>(bounds_.left - insets.left),
             static_cast<std::int16_t>(bounds_.bottom + insets.bottom),
             static_cast<std::int16_t>(bounds_.right + insets.right)};
}

bool cEmbeddedElement::IsFloating(cLongRect* placement, bool* isLeft) const {
    if (placement) *placement = placement_;
    if (isLeft) *isLeft = alignment_ == kAlignFloatLeft;
    return IsFloating();
}

void cEmbeddedElement::MeasureWidth(float* width, const unsigned char*, std::int32_t) {
    std::int32_t h = 0, w = 0;
    GetSize(&h, &w);
    *width = static_cast<float>(w);
}

void cEmbeddedElement::Draw(const unsigned char*, std::int32_t, float, const cDrawContext* context,
                            cShortPoint, std::int16_t) {
    // The text and position arguments play no part, because the element draws at the bounds
    // PlaceAt stored.
    DrawIfVisible(context ? context->region : nullptr, context ? context->drawFlags : 0);
}

void cEmbeddedElement::PositionRangeAtX(std::int32_t length, float x, cTextRange* range) const {
    std::int32_t h = 0, w = 0;
    GetSize(&h, &w);
    const float width = static_cast<float>(w);
    float margin = 0.0f;
    // Near either side a point means before or after the element, and in between it means the
    // whole of it. At width 100 the margin is 5, so x up to 5 gives the start and x from 95 the
    // end. A selected or very narrow element has no margin.
    if (!selected_ && width > 4.0f) margin = width > 50.0f ? 5.0f : 2.0f;
    const auto n = static_cast<std::uint32_t>(length);
    if (x >= width - margin)
        range->Set(n, n, 1, 1);
    else if (x <= margin)
        range->Set(0, 0, 0, 0);
    else
        range->Set(0, n, 0, 1);
}

void cEmbeddedElement::PositionAtX(const unsigned char*, std::int32_t length, float x,
                                   cTextPos* position) {
    cTextRange range;
    PositionRangeAtX(length, x, &range);
    *position = range.start;
}

void cEmbeddedElement::XOfOffset(float* x, const unsigned char*, std::int32_t length) {
    if (length == 0) {
        *x = 0.0f;
        return;
    }
    std::int32_t h = 0, w = 0;
    GetSize(&h, &w);
    *x = static_cast<float>(w);
}

int cEmbeddedElement::BreakLine(const unsigned char*, std::int32_t end, std::int32_t start,
                                float* remainingWidth, bool mayOverflow, std::int32_t* count) {
    std::int32_t h = 0, w = 0;
    GetSize(&h, &w);
    const float left = *remainingWidth - static_cast<float>(w);
    // The element goes on the line whole or not at all. When it is refused, the count is 0 and the
    // remaining width is untouched; with mayOverflow it is taken anyway and the remaining width
    // turns negative. An exact fit also returns 0, but with the full count.
    if (left < 0.0f) {
        if (mayOverflow) {
            *count = end - start;
            *remainingWidth = left;
            return 1;
        }
        *count = 0;
        return 0;
    }
    *count = end - start;
    *remainingWidth = left;
    return left == 0.0f ? 0 : 2;
}

void cEmbeddedElement::GetAscentDescent(std::int32_t* lineHeight, std::int32_t* ascent) {
    std::int32_t h = 0, w = 0;
    GetSize(&h, &w);
    if (h == 0) return;
    cShortRect insets;
    GetFrameInsets(&insets);
    std::int32_t& A = *lineHeight;
    std::int32_t& B = *ascent;
    if (alignment_ == kAlignTop) {
        if (insets.top != 0) {
            A += insets.top;
            B += insets.top;
        }
    } else if (alignment_ == kAlignBottom) {
        const std::int32_t a = h - 2 - insets.bottom;
        if (a > B) {
            // The part of the line below the baseline stays below it.
            h += A - B;
            B = a;
        }
    } else if (alignment_ == kAlignMiddle) {
        // With the same line and element the ascent becomes 23 and the height 27, which the final
        // maximum raises to 40.
        const std::int32_t m = h / 2 + 3;
        if (m > B) {
            A += m - B;
            B = m;
        }
    }
    A = std::max(A, h);
}

bool cEmbeddedElement::PlaceAt(float x, std::int32_t y, std::int32_t lineHeight,
                               std::int32_t ascent, const cShortRect* clip) {
    std::int32_t h = 0, w = 0;
    GetSize(&h, &w);
    cShortRect insets;
    GetFrameInsets(&insets);
    const auto ix = static_cast<std::int32_t>(x);
    const std::int32_t left = ix + insets.left;
    const std::int32_t right = ix + w - insets.right;
    std::int32_t top = y + insets.top;
    std::int32_t bottom = y + h - insets.bottom;
    const std::int32_t c = bottom - top;
    if (ascent != 0) {
        const std::int32_t baseline = y + ascent;
        if (alignment_ == kAlignBottom) {
            bottom = baseline + 2;
        } else if (alignment_ == kAlignMiddle) {
            if (c > 1) bottom = baseline + c / 2 - 3;
        } else if (alignment_ == kAlignTop) {
            if (ascent - insets.top > 9)
                bottom = std::min(baseline - 9, y + lineHeight + insets.top - h) + c;
        }
        // Keeps the outer rect between the top and bottom of the line. The lower bound is applied
        // last, so an element taller than its line starts at the line's top.
        const std::int32_t low = y + insets.top + c;
        const std::int32_t high = y + lineHeight + insets.top - h + c;
        bottom = std::max(std::min(bottom, high), low);
        top = bottom - c;
    }
    const cShortRect bounds{static_cast<std::int16_t>(std::clamp(top, -32767, 32767)),
                            static_cast<std::int16_t>(std::clamp(left, -32767, 32767)),
                            static_cast<std::int16_t>(std::clamp(bottom, -32767, 32767)),
                            static_cast<std::int16_t>(std::clamp(right, -32767, 32767))};
    cShortRect visible = bounds;
    if (clip && !IntersectShortRect(bounds, *clip, &visible)) visible = {};
    const bool boundsChanged = !EqualShortRect(bounds, bounds_);
    const bool visibleChanged = !EqualShortRect(visible, visible_);
    if (!boundsChanged && !visibleChanged) return false;
    // Both rects are stored before the notice, so BoundsChanged sees the new values.
    bounds_ = bounds;
    visible_ = visible;
    BoundsChanged(boundsChanged, visibleChanged);
    return true;
}

bool cEmbeddedElement::ResetBounds() {
    if (bounds_.top == 0 && bounds_.left == 0 && bounds_.bottom == 0 && bounds_.right == 0)
        return false;
    bounds_ = {};
    visible_ = {};
    BoundsChanged(true, true);
    return true;
}

void cEmbeddedElement::DrawIfVisible(RgnHandle region, std::uint32_t flags) {
    if (IsEmptyOrHidden()) return;
    cShortRect outer;
    GetOuterRect(&outer);
    // Tests the outer rect, so an update that touches only the frame still draws. A null region
    // draws unconditionally.
    if (region && !RegionTouchesRect(outer, region)) return;
    DrawContent(region, flags);
}
