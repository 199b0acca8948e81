/*
 * Decides what a page view drags out, which drops it takes and how a drop turns into text, links
 * or inserted files. On the way out, the sender promises flavors and marks the shared source
 * record when the range is a single anchor. While the pointer moves, the tracker weighs that
 * record, the shared view state and the drag's flavors to accept or refuse. On the drop, the
 * action runs a receiver, which judges a file again with the same function the tracker used and
 * then inserts at an empty range. Resetting the view state also clears the source record, so both
 * end with the drag.
 */
#include "views/page_drag.h"

#include <cstring>
#include <memory>
#include <string>

#include "app/page_file.h"
#include "elements/flow_host.h"
#include "elements/placeholder_elements.h"
#include "elements/writable_element.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/run_table.h"
#include "engine/text_buffer.h"
#include "engine/text_style.h"
#include "toolbox/clipboard.h"
#include "toolbox/file_types.h"
#include "toolbox/link_ref.h"
#include "views/page_view.h"

namespace {

constexpr FourCC kAnchorMarkerFlavor = MakeFourCC("?anc");

// The path is length-prefixed, and only its characters are lowered, ASCII letters alone, so the
// extension must be passed in lower case. For "A.ZIP" (length 5) and ".zip" (4), the tail starts
// at path + 2, the dot.
bool HasExtension(const unsigned char* path, const char* extension) {
    const std::size_t n = std::strlen(extension);
    if (path[0] < n) return false;
    const unsigned char* tail = path + 1 + path[0] - n;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        if (c != static_cast<unsigned char>(extension[i])) return false;
    }
    return true;
}

}  // namespace

cDragSourceRecord& DragSourceRecord() {
    static cDragSourceRecord record;
    return record;
}

// A drag starts inside its own view, hence over the source and not yet left.
void cViewDragState::Begin(PCommonView* view) {
    view_ = view;
    hasLeftSource_ = 0;
    overSource_ = 1;
}

void cViewDragState::Reset() {
    view_ = nullptr;
    hasLeftSource_ = 0;
    overSource_ = 0;
    // Without this, anchorLink would stay set and the next drag would be treated as an anchor's
    // link.
    DragSourceRecord() = cDragSourceRecord{};
}

// Having left is sticky: coming back over the source sets overSource_ again but does not clear
// hasLeftSource_. With no source view, as in a drag from elsewhere, both flags stay as they are.
void cViewDragState::NoteTarget(PCommonView* view) {
    if (!view_) return;
    overSource_ = view == view_ ? 1 : 0;
    if (!overSource_) hasLeftSource_ = 1;
}

cViewDragState& ViewDragState() {
    static cViewDragState state;
    return state;
}

// The only refusal is an HTML file in a page view. linkOnly is written in every case, and is true
// only for files that match none of the known types or extensions.
bool AcceptsDroppedFile(const unsigned char* path, FourCC recordType, bool sourceView, bool* linkOnly) {
    std::int32_t index = -1;
    const FourCC type = FileTypeFromName(recordType, path, &index);
    *linkOnly = false;
    if (type == kTextFileType) {
        if (sourceView) return true;
        // An HTML file is a page of its own, never text inside this one.
        // .html, .htm, .shtml and the preferred HTML extension (row 0).
        return !(index >= 0 && index <= 2);
    }
    if (type == kGifFileType || type == kJpegFileType || type == kPictFileType || type == kDibFileType ||
        type == kMovieFileType)
        return true;
    // These are told by extension alone, whatever type the table or the record gave.
    if (HasExtension(path, ".js") || HasExtension(path, ".class") || HasExtension(path, ".zip")) return true;
    *linkOnly = true;
    return true;
}

// The order of the tests is the precedence: a link drop over the drag's own source still shows
// link, and Control matters only over that source.
std::uint32_t PageDropEffect(bool tracking, bool linkDrop, bool overOwnSource, bool control) {
    if (!tracking) return kDropNone;
    if (linkDrop) return kDropLink;
    if (overOwnSource) return control ? kDropCopy : kDropMove;
    return kDropCopy;
}

// Rectangles are half-open and tested from the innermost out. For a view running from 0 to 100 on
// one axis, 7 to 92 is inside, 0 to 6 and 93 to 99 are the band, and -16 to -1 and 100 to 115 are
// near. Only the band changes scrollPoint; otherwise it equals the point given.
cAutoScrollZone AutoScrollZone(cShortPoint point, const cShortRect& view, cShortPoint* scrollPoint) {
    *scrollPoint = point;
    auto inside = [&point](const cShortRect& r) {
        return point.h >= r.left && point.h < r.right && point.v >= r.top && point.v < r.bottom;
    };
    const cShortRect shrunk{static_cast<std::int16_t>(view.top + 7), static_cast<std::int16_t>(view.left + 7),
                            static_cast<std::int16_t>(view.bottom - 7), static_cast<std::int16_t>(view.right - 7)};
    if (inside(shrunk)) return cAutoScrollZone::kInside;
    if (inside(view)) {
        *scrollPoint = MapShortPoint(point, shrunk, view);
        return cAutoScrollZone::kBand;
    }
    const cShortRect near{static_cast<std::int16_t>(view.top - 16), static_cast<std::int16_t>(view.left - 16),
                          static_cast<std::int16_t>(view.bottom + 16), static_cast<std::int16_t>(view.right + 16)};
    return inside(near) ? cAutoScrollZone::kNear : cAutoScrollZone::kFar;
}

// Needs a path buffer of at least 256 bytes. Both outputs are written only on success; a short
// record or an empty path counts as no file.
bool ReadDroppedFile(cDragRef* drag, unsigned char* path, FourCC* type) {
    std::int32_t size = 0;
    if (!drag || drag->HasFlavor(kFlavorFile) != kNoErr || drag->GetFlavorSize(kFlavorFile, &size) != kNoErr ||
        size < kFileRecordSize)
        return false;
    unsigned char record[kFileRecordSize];
    std::int32_t count = kFileRecordSize;
    // The count goes in as the buffer's size and is checked again afterwards, since the data
    // delivered may be shorter than the size announced.
    if (drag->GetFlavorData(kFlavorFile, record, &count, 0) != kNoErr || count < kFileRecordSize) return false;
    if (record[0] == 0) return false;
    std::memcpy(path, record, 256);
    *type = (FourCC(record[256]) << 24) | (FourCC(record[257]) << 16) | (FourCC(record[258]) << 8) | record[259];
    return true;
}

// cPageDragSender

ResultCode cPageDragSender::PromiseFlavors(cDragRef* drag) {
    cEmbeddedElement* element = Engine()->SelectedObject(&Range());
    if (!element || element->GetKind() != kAnchorIconKind) return cDragSendProc::PromiseFlavors(drag);
    auto* anchor = dynamic_cast<cWritableElement*>(element);
    // An element that is not a writable one leaves the name null and ends in the same error as an
    // unnamed anchor.
    std::int32_t length = 0;
    const char* name = anchor ? anchor->GetName(&length) : nullptr;
    if (!name || length <= 0) return kCantMakeFlavorErr;
    cLinkRef link;
    cPageFile* file = view_ ? view_->PageFile() : nullptr;
    ResultCode r = kNoErr;
    if (!file || file->DeletesOnDestroy()) {
        // A page without a file of its own can only be linked from inside.
        r = link.SetFragment(name, length);
        // CanAccept only asks whether this flavor is present, so the byte's value carries no
        // meaning there.
        const unsigned char marker = 1;
        if (r == kNoErr) r = AddDragFlavor(drag, 1, kAnchorMarkerFlavor, &marker, 1);
    } else {
        Str255 spec;
        file->GetSpec(spec);
        r = link.SetFromPath(spec, name, length);
    }
    if (r != kNoErr || !link.URL()) return kCantMakeFlavorErr;
    const std::string url(link.URL(), static_cast<std::size_t>(link.URLLength()));
    // The URL flavor includes the terminating zero in its size; the text flavor below leaves it
    // out, so that no zero byte lands in the text.
    r = AddDragFlavor(drag, 1, kFlavorUrl, url.c_str(), static_cast<std::int32_t>(url.size()) + 1);
    if (r == kNoErr) r = AddDragFlavor(drag, 1, kFlavorText, url.data(), static_cast<std::int32_t>(url.size()));
    if (r != kNoErr) return r;
    // Set only once every flavor is in place, because it switches both CanAccept and ReceiveItem
    // to their anchor handling.
    DragSourceRecord().anchorLink = true;
    return kNoErr;
}

bool RangeTakesLink(cFlowEngine* engine, const cTextRange& given) {
    if (!engine) return false;
    cTextRange range = given;
    // The loop walks forward from start and stops at end, so a range selected backwards must be
    // ordered first. One linked run is enough.
    range.Order();
    for (cRunIterator it(engine->Runs(), range.start.offset, cRunIterator::kRuns); !it.Done(); it.Next()) {
        if (it.Offset() >= range.end.offset) break;
        if (it.Object()->GetFlags() & kRunHasLink) return true;
    }
    return false;
}

// cPageDropTracker

cPageDropTracker::cPageDropTracker(cDragRef* drag, cFlowEngine* page, const cDragSourceRecord* source,
                                   bool sourceView, PPageView* view)
    : cDropTracker(drag, page, source ? source->host : nullptr, source ? source->engine : nullptr,
                   source ? source->range : cTextRange()),
      drag_(drag),
      view_(view),
      sourceView_(sourceView ? 1 : 0) {}

bool cPageDropTracker::HasLeftSource() { return ViewDragState().HasLeftSource(); }

// The state says whether the pointer is over the source view; the comparison adds that this
// tracker's view is that source.
bool cPageDropTracker::IsOverSource() { return ViewDragState().SourceView() == view_ && ViewDragState().IsOverSource(); }

bool cPageDropTracker::CanAccept(std::uint32_t item, cFlowEngine* engine, std::uint32_t flags) {
    // Cleared on each call so that LinkDrop() describes the latest target, not an earlier one.
    linkDrop_ = false;
    // A link to a named anchor means something only inside its own page.
    if (!IsOverSource() && drag_->HasFlavor(kAnchorMarkerFlavor) == kNoErr) return false;
    // Our own anchor's link goes in as text with the link, though a saved
    // page's link names its file.
    if (DragSourceRecord().anchorLink && IsOverSource()) return cDropTracker::CanAccept(item, engine, flags);
    // A dropped file is judged as a file, even when the drop also offers
    // its name as text.
    unsigned char path[256];
    FourCC type = 0;
    const bool file = ReadDroppedFile(drag_, path, &type);
    if (!file && cDropTracker::CanAccept(item, engine, flags)) return true;
    if (!engine || (engine->IsPlainText() && !sourceView_)) return false;
    // A file over selected text skips this branch and can be taken only as the link of that text,
    // tested below.
    if (file && !(flags & kDropInSelection)) {
        bool linkOnly = false;
        if (!AcceptsDroppedFile(path, type, sourceView_ != 0, &linkOnly)) return false;
        return true;
    }
    // A URL or a file dropped on selected text becomes its link.
    if ((flags & kDropInSelection) && !sourceView_ &&
        (drag_->HasFlavor(kFlavorUrl) == kNoErr || file) && RangeTakesLink(engine, engine->Selection().Range())) {
        linkDrop_ = true;
        return true;
    }
    return false;
}

// cPageDropReceiver

ResultCode cPageDropReceiver::ReceiveItem(std::uint32_t item, const cTextPos& position) {
    // Start and end are the same offset, so the replaces below insert without removing anything.
    const cTextRange at(position.offset, position.offset, position.side, position.side);
    if (DragSourceRecord().anchorLink && view_ && ViewDragState().SourceView() == view_) {
        // Our own anchor's link: the URL's text carrying it.
        std::unique_ptr<cLinkRef> link(ReadDroppedUrl(drag_, item));
        if (!link || !link->URL()) return kDragNotAcceptedErr;
        cTextStyle style;
        // Starting from the engine's current style keeps the font and other attributes of the
        // insertion point; only the link is added.
        if (style.CopyFrom(engine_->GetCurrentStyle(true)) != kNoErr || style.SetLink(link.get()) != kNoErr)
            return kMemFullErr;
        cDataRef text;
        text.SetBuffer(link->URL(), link->URLLength());
        return engine_->Replace(at, cInsertSpec(text, &style, nullptr));
    }
    unsigned char path[256];
    FourCC type = 0;
    if (ReadDroppedFile(drag_, path, &type)) {
        bool linkOnly = false;
        // A refused file returns an error here and does not fall through to the engine's own
        // flavors, which might insert its name as text.
        if (!view_ || !AcceptsDroppedFile(path, type, view_->IsSourceView(), &linkOnly)) return kParamErr;
        if (!linkOnly) return view_->InsertFileAt(path, 0, engine_, &at);
        // Any other file goes in as its "file:" URL, linked to it in a page.
        cLinkRef link;
        if (const ResultCode r = link.SetFromPath(path, nullptr, 0); r != kNoErr) return r;
        cDataRef text;
        text.SetBuffer(link.URL(), link.URLLength());
        // Plain text gets the bare URL, with no style to hold a link.
        if (engine_->IsPlainText()) return engine_->Replace(at, cInsertSpec(text, nullptr, nullptr));
        cTextStyle style;
        if (style.CopyFrom(engine_->GetCurrentStyle(true)) != kNoErr || style.SetLink(&link) != kNoErr)
            return kMemFullErr;
        return engine_->Replace(at, cInsertSpec(text, &style, nullptr));
    }
    return cFlavorEnumerator::ReceiveItem(item, position);
}

// cDropTextAction

ResultCode cDropTextAction::Init(cEmbeddedElement* host, cFlowEngine* engine, const cTextPos& position,
                                 cDragRef* drag, PPageView* view) {
    drag_ = drag;
    view_ = view;
    host_ = host;
    position_ = position;
    // No insert is given here; Perform supplies the content by reading the drag.
    return InitReplace(engine, cTextRange(position.offset, position.offset, position.side, position.side), nullptr);
}

// Reads from the drag through the stored pointer, so the drag must still exist when this runs. The
// engine is activated only after a successful drop; a host that is null or not a flow host is
// passed on as null.
ResultCode cDropTextAction::Perform() {
    cPageDropReceiver receiver(engine_, drag_, view_);
    const ResultCode r = receiver.ForEachItem(position_);
    if (r == kNoErr && view_) view_->ActivateEngine(dynamic_cast<cFlowHostElement*>(host_), engine_);
    return r;
}
