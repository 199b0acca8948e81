// The arithmetic that keeps a frame-set pane's children in step with their
// sizes: pixel children keep their extent along the pane's orientation, and
// relative children share what is left in proportion to their percentages.
// It works on plain records of the pane tree (sizes and window rectangles),
// so it runs without windows; the pane operations copy their children's
// geometry into a record, call these, and move the windows that changed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

enum : std::int32_t { kFrameRows = 0, kFrameColumns = 1 };

// Between neighbouring children of a pane; none at the pane's edges.
inline constexpr std::int32_t kFrameBorder = 4;

// One node of the tree: a frame (no children, not a pane) or a pane.
struct cFrameNode {
    double size = 100.0;
    bool relative = true;
    // The window rectangle within the parent pane.
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    bool pane = false;
    // Used while a pane has fewer than two children.
    std::int32_t defaultOrientation = kFrameColumns;
    std::vector<cFrameNode> children;
};

// x rounded to the nearest integer (ties to even), held to 16 bits.
std::int32_t NearestPixel(double x);
// Window extents stay within 0..32767.
std::int32_t ClampExtent(std::int64_t extent);

// A pane with two or more children lays out columns when they start at
// different left edges, rows when they share one.
std::int32_t PaneOrientation(const cFrameNode& pane);
std::int32_t AlongExtent(const cFrameNode& node, std::int32_t orientation);

// A size whose nearest integer is 100 counts as exactly 100.
std::int32_t SizeToExtent(double size, std::int32_t extent);
// The pane's extent along its orientation less the borders and every pixel
// child's extent.
std::int32_t AvailableExtent(const cFrameNode& pane);
double SumRelativeSizes(const cFrameNode& pane);
// The smallest size among all children, from 10000.
double MinChildSize(const cFrameNode& pane);

// The size that expresses the child's current extent: the extent itself,
// or its percentage of the available extent (a pixel child counting its own
// extent in). False, the size untouched, when nothing is available.
bool ExtentToSize(const cFrameNode& pane, const cFrameNode& child, bool childRelative,
                  bool toPercent, double* size);

// Grows a child window by a difference; a nested pane lays its own children
// out after it.
void GrowFrameNode(cFrameNode& node, std::int32_t dw, std::int32_t dh);
// The pane has already changed size by (dw, dh): moves and resizes its
// children. With force every relative child is sized from its percentage.
void LayoutPane(cFrameNode& pane, std::int32_t dw, std::int32_t dh, bool force);
// Sizes relative children from their sizes (or, resetting, sizes from
// extents), nested panes likewise, then packs the children in order.
void RelayoutChildren(cFrameNode& pane, bool resetSizes, bool force100);
inline void Relayout(cFrameNode& pane) { RelayoutChildren(pane, false, false); }
// The child's window changed by (dx, dy): updates its stored size.
void AdjustChildSize(cFrameNode& pane, cFrameNode& child, std::int32_t dx, std::int32_t dy,
                     bool rederive);
// A relative child becomes a pixel child of its extent, a pixel child a
// relative one of size 0.
void SwitchChildUnit(cFrameNode& pane, cFrameNode& child);
// Sets the child's extent along the orientation and lays the pane out again.
void ResizeChildTo(cFrameNode& pane, cFrameNode& child, std::int32_t extent);
void OnChildMoved(cFrameNode& pane);
// Gives the child a new size and unit and lays the pane out from the sizes:
// a pixel child takes exactly that extent and the relative children share
// the rest; a relative child is sized from its percentage with the others.
void SetChildSize(cFrameNode& pane, cFrameNode& child, double size, bool relative);

// Moves the border between two neighbouring children by d pixels (towards
// the after child when positive); a pane whose relative sizes made 100
// re-derives them from the new extents.
void MoveFrameBorder(cFrameNode& pane, std::size_t before, std::size_t after, std::int32_t d);

// How a split shares a frame: the new frame gets a pixels along the divided
// axis and the old one keeps b, 4 between them; with a relative size the
// two share it (50 each when a nested pane takes the old size over).
struct cFrameSplit {
    std::int32_t newExtent = 0, oldExtent = 0;
    double newSize = 0, oldSize = 0;
};
cFrameSplit SplitFrameExtent(std::int32_t extent, double size, bool relative, bool nested);
