/*
 * Keeps the stored sizes and the pixel rectangles of a pane tree in agreement. Changes travel down
 * the tree: GrowFrameNode alters one node and hands the real difference to LayoutPane, which
 * shares it among the children and calls GrowFrameNode on them in turn. RelayoutChildren works
 * from stored sizes to extents, or the other way when resetting, and ends in LayoutPane to pack
 * the positions. AdjustSize turns a changed extent back into a stored size. Orientation is read
 * from the children's left edges, so it has to be fetched before children are moved.
 */
#include "views/frame_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::int32_t NearestPixel(double x) {
    // NaN would pass both range tests below and reach the cast, where it has no defined result.
    if (std::isnan(x)) return 0;
    const double rounded = std::nearbyint(x);
    if (rounded >= std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
    if (rounded <= std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
    return static_cast<std::int32_t>(rounded);
}

std::int32_t ClampExtent(std::int64_t extent) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(extent, 0, 32767));
}

std::int32_t PaneOrientation(const cFrameNode& pane) {
    if (pane.children.size() < 2) return pane.defaultOrientation;
    return pane.children[0].x == pane.children[1].x ? kFrameRows : kFrameColumns;
}

std::int32_t AlongExtent(const cFrameNode& node, std::int32_t orientation) {
    return orientation == kFrameColumns ? node.width : node.height;
}

std::int32_t SizeToExtent(double size, std::int32_t extent) {
    // With 300 pixels to share, 99.7 would give 299 and leave one bare; taken as 100 it gives all
    // 300.
    if (NearestPixel(size) == 100) size = 100.0;
    return NearestPixel(size * extent / 100);
}

namespace {

// A columns pane 400 wide with three children, one of them a 92-pixel child, has 400 - 8 - 92 =
// 300 to share. The result is negative when borders and pixel children overfill the pane, so code
// that divides by it tests for that first.
std::int32_t Available(const cFrameNode& pane, std::int32_t orientation) {
    std::int64_t available = AlongExtent(pane, orientation);
    if (!pane.children.empty())
        available -= kFrameBorder * static_cast<std::int64_t>(pane.children.size() - 1);
    for (const cFrameNode& child : pane.children)
        if (!child.relative) available -= AlongExtent(child, orientation);
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(available, -32768, 32767));
}

void GrowAlong(cFrameNode& child, std::int32_t orientation, std::int32_t growth) {
    if (orientation == kFrameColumns)
        GrowFrameNode(child, growth, 0);
    else
        GrowFrameNode(child, 0, growth);
}

// Expects the child to have its new extent already; dx and dy only say how it got there. A pixel
// child's size moves by the change, so a change of 0 leaves it alone.
void AdjustSize(cFrameNode& pane, std::int32_t orientation, cFrameNode& child, std::int32_t dx,
                std::int32_t dy, bool rederive) {
    const std::int32_t change = orientation == kFrameColumns ? dx : dy;
    const std::int32_t extent = AlongExtent(child, orientation);
    if (!child.relative) {
        child.size += change;
        return;
    }
    const std::int32_t available = Available(pane, orientation);
    // A child stretched over spare room is wider than its percentage says: at 30 percent of 300 it
    // rates 90 but may stand at 150. Its percentage is then kept, unless rederive asks for the
    // real share.
    if (!rederive && NearestPixel(available * child.size / 100) < extent - change) return;
    // Nothing to take a share of: the size stays as it was.
    if (available <= 0) return;
    child.size = 100.0 * extent / available;
}

} // namespace

std::int32_t AvailableExtent(const cFrameNode& pane) { return Available(pane, PaneOrientation(pane)); }

double SumRelativeSizes(const cFrameNode& pane) {
    double sum = 0;
    for (const cFrameNode& child : pane.children)
        if (child.relative) sum += child.size;
    return sum;
}

double MinChildSize(const cFrameNode& pane) {
    double smallest = 10000.0;
    for (const cFrameNode& child : pane.children) smallest = std::min(smallest, child.size);
    return smallest;
}

bool ExtentToSize(const cFrameNode& pane, const cFrameNode& child, bool childRelative,
                  bool toPercent, double* size) {
    const std::int32_t orientation = PaneOrientation(pane);
    const std::int32_t extent = AlongExtent(child, orientation);
    if (!toPercent) {
        *size = extent;
        return true;
    }
    std::int32_t available = Available(pane, orientation);
    // Available has already taken a pixel child's extent out. Putting it back gives the share the
    // child would have as a relative one: 100 pixels beside 200 shared ones make 33.3 percent.
    if (!childRelative) available += extent;
    if (available <= 0) return false;
    *size = 100.0 * extent / available;
    return true;
}

void GrowFrameNode(cFrameNode& node, std::int32_t dw, std::int32_t dh) {
    const std::int32_t width = ClampExtent(static_cast<std::int64_t>(node.width) + dw);
    const std::int32_t height = ClampExtent(static_cast<std::int64_t>(node.height) + dh);
    // The clamp may cut the change short: a width of 10 grown by -30 ends at 0, a change of -10.
    // The nested layout must get that figure, because it works out its old extent from it.
    dw = width - node.width;
    dh = height - node.height;
    node.width = width;
    node.height = height;
    if (node.pane) LayoutPane(node, dw, dh, false);
}

void LayoutPane(cFrameNode& pane, std::int32_t dw, std::int32_t dh, bool force) {
    const std::int32_t orientation = PaneOrientation(pane);
    const double sum = SumRelativeSizes(pane);
    const std::int32_t available = Available(pane, orientation);
    // Spare room exists when the percentages round to less than 100; 99.6 counts as whole.
    const double spare = NearestPixel(sum) < 100 ? (100 - sum) * available / 100 : 0;
    const std::int32_t change = orientation == kFrameColumns ? dw : dh;
    const std::int32_t oldAvailable = available - change;
    std::int32_t x = 0, y = 0, percent = 0;
    for (cFrameNode& child : pane.children) {
        // Across the orientation each child takes the pane's full change. Along it the change is
        // replaced by the child's own share, which stays 0 for pixel children.
        std::int32_t growW = dw, growH = dh;
        if (change != 0 || force) {
            std::int32_t along = 0;
            if (child.relative && percent < 100) {
                double part = child.size;
                // Percentages past 100 are cut off in order: of 60, 60 and 20 the second child
                // gets 40 and the third keeps its present extent.
                if (NearestPixel(percent + child.size) > 100) {
                    part = 100 - percent;
                    percent = 100;
                } else {
                    percent = static_cast<std::int32_t>(std::clamp(percent + child.size, -1e9, 1e9));
                }
                const std::int32_t extent = AlongExtent(child, orientation);
                // With spare room the children grow by their present extents, not their
                // percentages: when 300 available pixels become 360, a child of 150 grows by 30.
                if (spare > 0)
                    along = oldAvailable > 0
                                ? NearestPixel(static_cast<double>(extent) / oldAvailable * change)
                                : 0;
                else
                    along = SizeToExtent(part, available) - extent;
            }
            (orientation == kFrameColumns ? growW : growH) = along;
        }
        // Positions are packed afresh from 0. The border keeps a second column's x different from
        // the first's even at width 0, so the pane still reads as columns afterwards.
        child.x = x;
        child.y = y;
        const std::int32_t oldWidth = child.width, oldHeight = child.height;
        GrowFrameNode(child, growW, growH);
        AdjustSize(pane, orientation, child, child.width - oldWidth, child.height - oldHeight, false);
        if (orientation == kFrameColumns)
            x += child.width + kFrameBorder;
        else
            y += child.height + kFrameBorder;
    }
}

void RelayoutChildren(cFrameNode& pane, bool resetSizes, bool force100) {
    const std::int32_t orientation = PaneOrientation(pane);
    const double available = Available(pane, orientation);
    const double sum = force100 ? 100.0 : SumRelativeSizes(pane);
    double spare = 0, smallest = 0, k = 0;
    // Spare room is shared in proportion to size. With sizes 20 and 40 in 300 pixels, spare is 120
    // and k is 40, so the children want 60 + 40 = 100 and 120 + 80 = 200.
    if (NearestPixel(sum) < 100) {
        spare = (100 - sum) * available / 100;
        smallest = MinChildSize(pane);
        // Without a positive smallest size or sum there is no ratio to
        // stretch by; the relative children then keep their plain shares.
        if (smallest > 0 && sum > 0) k = spare / (sum / smallest);
    }
    double carried = 0;
    for (cFrameNode& child : pane.children) {
        if (resetSizes) {
            // Here extents are the truth and sizes follow. Without force100, stretched children
            // keep their percentages.
            AdjustSize(pane, orientation, child, 0, 0, force100);
        } else if (child.relative) {
            double wanted = child.size * available / 100;
            if (spare > 0 && smallest > 0 && sum > 0) wanted += child.size / smallest * k;
            std::int32_t pixels = NearestPixel(wanted);
            // Rounding losses are carried along the row: three children wanting 33.4 get 33, 33
            // and 34, the third taking the pixel that has built up.
            carried += wanted - pixels;
            if (carried >= 1) {
                carried -= 1;
                ++pixels;
            } else if (carried <= -1) {
                carried += 1;
                --pixels;
            }
            const std::int32_t extent = AlongExtent(child, orientation);
            if (extent != NearestPixel(wanted)) GrowAlong(child, orientation, pixels - extent);
        }
        if (child.pane) RelayoutChildren(child, resetSizes, false);
    }
    LayoutPane(pane, 0, 0, false);
}

void AdjustChildSize(cFrameNode& pane, cFrameNode& child, std::int32_t dx, std::int32_t dy,
                     bool rederive) {
    AdjustSize(pane, PaneOrientation(pane), child, dx, dy, rederive);
}

void SwitchChildUnit(cFrameNode& pane, cFrameNode& child) {
    // Asked before the unit changes, since the switch itself alters the sum. In a whole pane the
    // reset below gives a new relative child its true percentage in place of 0.
    const bool wasWhole = NearestPixel(SumRelativeSizes(pane)) == 100;
    if (child.relative) {
        child.relative = false;
        child.size = AlongExtent(child, PaneOrientation(pane));
    } else {
        child.relative = true;
        child.size = 0.0;
    }
    if (wasWhole) RelayoutChildren(pane, true, true);
}

void ResizeChildTo(cFrameNode& pane, cFrameNode& child, std::int32_t extent) {
    const std::int32_t orientation = PaneOrientation(pane);
    const std::int32_t current = AlongExtent(child, orientation);
    if (current == extent) return;
    // Changes only the extent. The reset adds 0 to a pixel child's size, so a caller that wants a
    // new pixel size stored has to store it itself.
    GrowAlong(child, orientation, extent - current);
    RelayoutChildren(pane, true, false);
}

void OnChildMoved(cFrameNode& pane) {
    Relayout(pane);
    LayoutPane(pane, 0, 0, false);
}

void SetChildSize(cFrameNode& pane, cFrameNode& child, double size, bool relative) {
    if (child.relative != relative) SwitchChildUnit(pane, child);
    child.size = size;
    child.relative = relative;
    if (!relative) {
        // Resizing first and then re-deriving the sizes from the extents
        // would leave the relative children where they stood, the freed
        // or taken pixels bare or past the edge.
        const std::int32_t orientation = PaneOrientation(pane);
        // The extent must be set before Relayout, because the room left for relative children is
        // computed from a pixel child's extent and not from its size.
        GrowAlong(child, orientation, ClampExtent(NearestPixel(size)) - AlongExtent(child, orientation));
        Relayout(pane);
        return;
    }
    Relayout(pane);
    // The forced pass cuts percentages beyond 100: with 200 pixels, sizes 70 and 60 first give 140
    // and 120, then 140 and 60.
    LayoutPane(pane, 0, 0, true);
}

void MoveFrameBorder(cFrameNode& pane, std::size_t before, std::size_t after, std::int32_t d) {
    if (before >= pane.children.size() || after >= pane.children.size()) return;
    const std::int32_t orientation = PaneOrientation(pane);
    // Taken before either child changes. In a whole pane with two columns of 150, d = 30 gives 180
    // and 120, and the sizes become 60 and 40.
    const bool whole = NearestPixel(SumRelativeSizes(pane)) == 100;
    const bool columns = orientation == kFrameColumns;
    cFrameNode& first = pane.children[before];
    GrowFrameNode(first, columns ? d : 0, columns ? 0 : d);
    AdjustSize(pane, orientation, first, columns ? d : 0, columns ? 0 : d, false);
    if (first.pane) Relayout(first);
    cFrameNode& second = pane.children[after];
    GrowFrameNode(second, columns ? -d : 0, columns ? 0 : -d);
    (columns ? second.x : second.y) += d;
    AdjustSize(pane, orientation, second, columns ? -d : 0, columns ? 0 : -d, false);
    LayoutPane(pane, 0, 0, false);
    if (second.pane) Relayout(second);
    if (whole) RelayoutChildren(pane, true, true);
}

cFrameSplit SplitFrameExtent(std::int32_t extent, double size, bool relative, bool nested) {
    cFrameSplit split;
    // An odd pixel goes to the old frame: an extent of 101 leaves 97 to share, 48 new and 49 old.
    // Extents below the border's width give 0 and 0.
    const std::int32_t shared = std::max(0, extent - kFrameBorder);
    split.newExtent = shared / 2;
    split.oldExtent = shared - split.newExtent;
    if (!relative) {
        split.newSize = split.newExtent;
        split.oldSize = split.oldExtent;
    } else if (nested) {
        split.newSize = split.oldSize = 50.0;
    } else {
        split.newSize = size / 2;
        split.oldSize = size - size / 2;
    }
    return split;
}
