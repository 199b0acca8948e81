// cLineFormatter: one line of an engine turned into what is drawn and
// hit-tested: pieces (a run of text of one run object, a single mark, an
// element) with their widths, the line's horizontal start after the
// paragraph's alignment, the list marker of a list item's first line, and
// the conversions between text offsets and x positions on the line. The
// view owns one and reuses it for every line; the prepared line is a cache.
#pragma once
#include <cstdint>

#include "engine/draw_context.h"
#include "engine/paragraph_tree.h"
#include "engine/text_buffer.h"
#include "toolbox/dyn_array.h"
#include "toolbox/geometry.h"
#include "toolbox/pstring.h"
#include "toolbox/region.h"

class cFlowEngine;
class cRunObject;

struct cLinePiece {
    cRunObject* object;
    std::int32_t offset; // from the line start
    std::int32_t length;
    float width;
    unsigned char mark; // the mark of a one-byte mark piece, else 0
};

// List number text: "12.", "c.", "xiv.".
void FormatListNumber(std::int32_t number, std::uint8_t listType, Str255 out);

class cLineFormatter {
  public:
    explicit cLineFormatter(cFlowEngine* engine);
    cLineFormatter(const cLineFormatter&) = delete;
    cLineFormatter& operator=(const cLineFormatter&) = delete;

    void PrepareLine(std::int32_t line, bool force);
    // Forgets the prepared line (after an edit).
    void Invalidate() { preparedStart_ = -1; }
    void DrawLine(std::int32_t line, const cShortRect& rect, std::int32_t ascent,
                  RgnHandle region, std::uint32_t flags);
    std::int32_t OffsetToX(std::int32_t line, std::uint32_t offset, bool side);
    cRunObject* XToOffset(std::int32_t line, cShortPoint point, cTextRange* range, bool clamp);
    std::int32_t GetExtent(std::int32_t line, const cTextRange& range, std::int32_t* left);
    // Draws the item marker so that it ends 5 pixels left of x.
    void DrawListBullet(float x, std::int32_t baseline);

    std::int32_t PieceCount() const { return pieces_.Count(); }
    const cLinePiece& Piece(std::int32_t i) const {
        return *static_cast<const cLinePiece*>(pieces_.At(i));
    }
    float XOffset() const { return xOffset_; }
    float TotalWidth() const { return totalWidth_; }
    std::int32_t TrimmedLength() const { return trimmed_; }

  private:
    cLinePiece& PieceAt(std::int32_t i) { return *static_cast<cLinePiece*>(pieces_.At(i)); }
    float GetTotalWidth();
    void TrimTrailingBlanks();
    std::int32_t OffsetToXInPiece(std::uint32_t offset, bool side, float* x) const;
    cDrawContext Context() const;

    cFlowEngine* engine_;
    cDynArray pieces_;
    cBlockEntry block_{};
    bool blockStart_ = false;
    std::uint8_t listDepth_ = 0;
    std::uint8_t containerKind_ = kNoContainer;
    std::int64_t preparedStart_ = -1;
    std::int32_t preparedLine_ = -1;
    float xOffset_ = 0.0f;
    std::int32_t length_ = 0;
    std::int32_t trimmed_ = 0;
    float totalWidth_ = 0.0f;
    std::uint8_t prepared_ = 0;
    bool hasRule_ = false;
};
