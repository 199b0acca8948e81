/*
 * Keeps one process-wide table of five shared style objects, reached by index for colouring and
 * recognised by address when a run's style is looked up. Creation fills the whole table, so entry
 * 0 alone tells whether the styles exist, and release empties it so that creation may run again.
 */
#include "views/source_styles.h"

#include "engine/text_style.h"

namespace {

cTextStyle* gSourceStyles[kSourceStyleCount] = {};

}  // namespace

void CreateSourceStyles() {
    if (gSourceStyles[0]) return;
    for (cTextStyle*& style : gSourceStyles) {
        style = new cTextStyle;
        style->MarkShared();
    }
    const cRgbColor defaults[kSourceStyleCount] = {
        cRgbColor::From8(0, 0, 0),     cRgbColor::From8(0, 0, 255),  cRgbColor::From8(255, 0, 0),
        cRgbColor::From8(102, 0, 102), cRgbColor::From8(0, 136, 0),
    };
    SetSourceStyleColors(defaults);
}

// Changes the existing objects in place, so pointers already handed out stay valid; without styles
// it does nothing.
void SetSourceStyleColors(const cRgbColor* colors) {
    if (!gSourceStyles[0] || !colors) return;
    for (int i = 0; i < kSourceStyleCount; ++i) gSourceStyles[i]->SetColor(colors[i]);
}

void DeleteSourceStyles() {
    for (int i = kSourceStyleCount - 1; i >= 0; --i) {
        if (gSourceStyles[i]) gSourceStyles[i]->Release();
        gSourceStyles[i] = nullptr;
    }
}

cTextStyle* GetSourceStyle(int index) {
    if (index < 0 || index >= kSourceStyleCount) return nullptr;
    return gSourceStyles[index];
}

int SourceStyleIndex(const cRunObject* object) {
    if (!object) return -1;
    for (int i = 0; i < kSourceStyleCount; ++i)
        if (gSourceStyles[i] && object == gSourceStyles[i]) return i;
    return -1;
}
