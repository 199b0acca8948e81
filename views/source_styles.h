// The five process-wide character styles of the source view, one per kind
// of source token. Every source text holds them by reference, outside the
// style pool, so that a change of the syntax colours reaches every open
// source view at its next redraw.
#pragma once
#include "toolbox/color.h"

class cRunObject;
class cTextStyle;

enum : int {
    kSourceText = 0,
    kSourceTag = 1,
    kSourceComment = 2,
    kSourceAttrName = 3,
    kSourceAttrValue = 4,
    kSourceStyleCount = 5,
    // In a colouring call: the previous run's style goes on.
    kSourceStyleContinues = 0x200,
};

// Makes the styles (black, blue, red, purple and green until the colours
// are set); nothing when they exist.
void CreateSourceStyles();
// The colours of the five styles, in index order.
void SetSourceStyleColors(const cRgbColor* colors);
// Releases the styles, the last index first.
void DeleteSourceStyles();

// Style `index`, or null before CreateSourceStyles or for a bad index.
cTextStyle* GetSourceStyle(int index);
// Which source style the object is (by identity), or -1.
int SourceStyleIndex(const cRunObject* object);
