/*
 * Lays out an element as a run of one character whose width is its content width. Hit-testing,
 * offsets and line breaking all take that width from MeasureWidth, passing a length of 1 for the
 * whole element.
 */
#include "elements/element_box.h"

void cElementBox::MeasureWidth(float* width, const unsigned char*, std::int32_t length) {
    std::int32_t h = 0, w = 0;
    GetContentSize(&h, &w);
    *width = length > 0 ? static_cast<float>(w) : 0.0f;
}

void cElementBox::PositionAtX(const unsigned char*, std::int32_t, float x, cTextPos* position) {
    float width = 0;
    MeasureWidth(&width, nullptr, 1);
    *position = {x > width / 2 ? 1u : 0u, 0};
}

void cElementBox::XOfOffset(float* x, const unsigned char*, std::int32_t length) {
    MeasureWidth(x, nullptr, length ? 1 : 0);
}

int cElementBox::BreakLine(const unsigned char*, std::int32_t, std::int32_t, float* remainingWidth,
                           bool mayOverflow, std::int32_t* count) {
    // Told before measuring, since the content width may depend on it.
    NoteAvailableWidth(*remainingWidth);
    float width = 0;
    MeasureWidth(&width, nullptr, 1);
    *count = (width <= *remainingWidth || mayOverflow) ? 1 : 0;
    // This can go below zero: 80 placed on 50 with mayOverflow leaves -30.
    if (*count) *remainingWidth -= width;
    if (*count && EndsLine()) *remainingWidth = 0;
    return *count ? 2 : 0;
}
