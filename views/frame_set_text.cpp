// The frame-set tree as the writer's FRAMESET grid: a cell per child in
// order, a nested grid per nested pane, each frame's values from its view.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "elements/frame_set.h"
#include "toolbox/attr_list.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

namespace {

// Sizes are whole numbers in the text; a half goes to the even neighbour,
// whatever rounding mode the process runs in.
long long RoundHalfEven(double value) {
    // Flooring first leaves a rest from 0 up to 1, for negative values too. 33.5 gives 33 and 0.5,
    // and as 33 is odd the result is 34; 32.5 stays at 32. The remainder is compared with zero,
    // not 1, because an odd negative number leaves -1.
    const double floor = std::floor(value);
    const double rest = value - floor;
    auto whole = static_cast<long long>(floor);
    if (rest > 0.5 || (rest == 0.5 && whole % 2 != 0)) ++whole;
    return whole;
}

char* CopyOf(const char* bytes, std::int32_t length) {
    // Null covers empty input as well as lack of memory, so a caller that reads null as a memory
    // failure must pass at least one byte. The copy has no terminator; its length has to be kept
    // beside it.
    if (!bytes || length <= 0 || !AllocationAllowed()) return nullptr;
    auto* copy = static_cast<char*>(std::malloc(static_cast<std::size_t>(length)));
    if (copy) std::memcpy(copy, bytes, static_cast<std::size_t>(length));
    return copy;
}

// A frame's cell; null without memory.
cFrameCell* FrameCell(const PPageView& view, const unsigned char* basePath) {
    // Each step that runs out of memory deletes the half-built cell, so the caller gets a complete
    // cell or none.
    auto* cell = new (std::nothrow) cFrameCell;
    if (!cell) return nullptr;
    const unsigned char* name = view.FrameName();
    // Byte 0 is the length and the text starts at byte 1. A frame without a name leaves the cell's
    // name as constructed.
    if (name[0] != 0) {
        cell->name = CopyOf(reinterpret_cast<const char*>(name + 1), name[0]);
        if (!cell->name) {
            delete cell;
            return nullptr;
        }
        cell->nameLength = name[0];
    }
    if (const cAttrList* extras = view.FrameExtras(); extras && extras->Count() > 0) {
        cell->extraAttrs = new (std::nothrow) cAttrList;
        if (!cell->extraAttrs || extras->CopyTo(*cell->extraAttrs) != kNoErr) {
            delete cell;
            return nullptr;
        }
    }
    cell->scrolling = view.Scrolling();
    cell->resize = view.Resizable();
    std::int16_t width = -1, height = -1;
    view.GetMargins(width, height);
    cell->marginWidth = width;
    cell->marginHeight = height;
    std::string src;
    // A frame without a file still gets its cell, only with no source. A true result means at
    // least one byte, so a null copy here can only be a failed allocation.
    if (FrameFileSource(view, basePath, src)) {
        cell->src = CopyOf(src.data(), static_cast<std::int32_t>(src.size()));
        if (!cell->src) {
            delete cell;
            return nullptr;
        }
        cell->srcLength = static_cast<std::int32_t>(src.size());
    }
    return cell;
}

}  // namespace

bool FrameFileSource(const PPageView& view, const unsigned char* basePath, std::string& src) {
    src.clear();
    Str255 path;
    if (!view.GetBaseURL(path)) return false;
    cLinkRef file;
    if (file.SetFromPath(path, nullptr, 0) != kNoErr) return false;
    cLinkRef relative;
    // Starts at the absolute link and moves only when MakeRelative succeeds, so a file that cannot
    // be expressed relative to basePath keeps its absolute link.
    const cLinkRef* made = &file;
    if (basePath && basePath[0] != 0 && relative.MakeRelative(file, basePath, true) == kNoErr) made = &relative;
    if (made->URLLength() <= 0) return false;
    src.assign(made->URL(), static_cast<std::size_t>(made->URLLength()));
    return true;
}

std::unique_ptr<cFrameSetGrid> PFramePane::BuildFrameSetGrid(const unsigned char* basePath) const {
    std::unique_ptr<cFrameSetGrid> grid(new (std::nothrow) cFrameSetGrid(nullptr));
    if (!grid) return nullptr;
    if (const cAttrList* extras = ExtraAttributes(); extras && extras->Count() > 0) {
        auto* copy = new (std::nothrow) cAttrList;
        if (!copy) return nullptr;
        if (extras->CopyTo(*copy) != kNoErr) {
            delete copy;
            return nullptr;
        }
        grid->SetExtraAttributes(copy);
    }
    const std::int32_t orientation = GetOrientation();
    std::string sizes;
    bool first = true;
    for (PCommonView* child : GetChildrenInOrder()) {
        cFrameCell* cell = nullptr;
        double size = 100;
        bool relative = true;
        if (auto* view = dynamic_cast<PPageView*>(child)) {
            cell = FrameCell(*view, basePath);
            view->GetFrameSize(size, relative);
        } else if (auto* pane = dynamic_cast<PFramePane*>(child)) {
            // A nested grid that cannot be built leaves the cell null, which drops that whole
            // branch. The grid is released only once a cell exists to take it; otherwise the
            // unique_ptr still frees it.
            if (std::unique_ptr<cFrameSetGrid> nested = pane->BuildFrameSetGrid(basePath)) {
                cell = new (std::nothrow) cFrameCell;
                if (cell) cell->InitNestedSet(nested.release());
            }
            pane->GetSize(size, relative);
        }
        // A child that could not be described is left out, text and all.
        if (!cell) continue;
        if (grid->AppendCell(cell) != kNoErr) {
            delete cell;
            continue;
        }
        // The size is written only after AppendCell has succeeded, which keeps the entries in step
        // with the cells. Children of 33.5 percent and 120 pixels, with a dropped one between
        // them, give 34%,120.
        if (!first) sizes += ',';
        first = false;
        sizes += std::to_string(RoundHalfEven(size));
        if (relative) sizes += '%';
    }
    const std::string text = (orientation == kFrameColumns ? " COLS = \"" : "ROWS = \"") + sizes + " \"";
    Str255 attr;
    // The length of a Str255 is a single byte, hence the cap at 255.
    PStringAssignBytes(attr, text.data(), static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 255)));
    grid->SetSizeText(attr);
    return grid;
}
