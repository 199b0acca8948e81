/*
 * Joins a text engine to a scrollable window surface: it shows and ranges the scroll bars, turns
 * scroll, wheel and key input into engine scrolling, and offers the context menu and commands. The
 * engine holds the scroll position and the bars only mirror it. New page or window sizes lead to
 * the bar update, which sets the visible extents that later bound a scroll. Bar and wheel requests
 * become relative distances and pass through one function that limits them before the engine
 * moves.
 */
#include "views/text_view.h"

#include <algorithm>
#include <new>

#include "app/vector_frame.h"
#include "engine/embedded_element.h"
#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/line_height_table.h"
#include "platform/application.h"
#include "platform/input_state.h"
#include "platform/popup_menu.h"
#include "platform/windows.h"

// The horizontal bar is settled first, from the full width, because its thickness lowers the
// height left for the text. With a client 100 high and a bar 16 high, a text 95 high needs no
// vertical bar by itself but does need one (95 > 84) once the horizontal bar shows.
cBarNeeds cTextView::ComputeBars(std::int32_t scrolling, std::int32_t totalWidth, std::int32_t totalHeight,
                                 std::int32_t clientWidth, std::int32_t clientHeight, std::int32_t barHeight) {
    if (scrolling == kScrollingYes) return {true, true};
    if (scrolling == kScrollingNo) return {false, false};
    cBarNeeds needs;
    needs.horizontal = totalWidth > clientWidth;
    needs.vertical = totalHeight > clientHeight - (needs.horizontal ? barHeight : 0);
    return needs;
}

void cTextView::SetScrollRanges(std::int32_t width, std::int32_t height, bool redraw) {
    totalWidth_ = width;
    totalHeight_ = height;
    // These tenths hold only until UpdateBars puts the visible extent in their place, which it
    // does not do on a nested call or for a negative client size.
    pageH_ = width / 10;
    pageV_ = height / 10;
    UpdateBars(redraw);
}

void cTextView::UpdateBars(bool) {
    // Showing a bar resizes the client area, which asks for the bars again.
    if (updatingBars_) return;
    updatingBars_ = true;
    if (surface_) {
        int width = 0, height = 0;
        if (surface_->ClientArea(&width, &height)) {
            clientWidth_ = width;
            clientHeight_ = height;
        }
    }
    // This early way out must clear the guard too, or no later update would run.
    if (clientWidth_ < 0 || clientHeight_ < 0) {
        vbar_.shown = hbar_.shown = false;
        verticalBarShown_ = horizontalBarShown_ = false;
        updatingBars_ = false;
        return;
    }
    const cBarNeeds needs =
        ComputeBars(scrolling_, totalWidth_, totalHeight_, clientWidth_, clientHeight_, kScrollBarThickness);
    verticalBarShown_ = vbar_.shown = needs.vertical;
    horizontalBarShown_ = hbar_.shown = needs.horizontal;
    if (surface_) {
        // The canvas shrinks or grows at once: its relayout (which may
        // change the page's size) runs inside these calls.
        surface_->ShowScrollBar(true, vbar_.shown);
        surface_->ShowScrollBar(false, hbar_.shown);
    }
    const std::int32_t width = clientWidth_ - (needs.vertical ? kScrollBarThickness : 0);
    const std::int32_t height = clientHeight_ - (needs.horizontal ? kScrollBarThickness : 0);
    const auto set = [](cScrollBarState& bar, std::int32_t total, std::int32_t client) {
        if (!bar.shown) {
            bar.enabled = false;
            return;
        }
        // A total of 500 in a client of 200 gives maximum 499 and page 200, which goes with the
        // furthest scroll of 300 that OnScrollBy allows.
        if (total > client) {
            bar.maximum = total - 1;
            bar.page = client;
        }
        bar.enabled = total > client;
    };
    set(vbar_, totalHeight_, height);
    set(hbar_, totalWidth_, width);
    pageV_ = height;
    pageH_ = width;
    if (surface_) {
        for (bool vertical : {true, false}) {
            const cScrollBarState& bar = vertical ? vbar_ : hbar_;
            // A hidden bar keeps no range that the next showing would flash.
            if (bar.shown && bar.enabled)
                surface_->SetScrollRange(vertical, bar.maximum, bar.page);
            else if (!bar.shown)
                surface_->SetScrollRange(vertical, 0, 0);
            surface_->EnableScrollBar(vertical, bar.enabled);
        }
        UpdateScrollBars(true);
    }
    updatingBars_ = false;
}

cTextView::cTextView() = default;

cTextView::~cTextView() {
    // The engine and the port go before the window they draw in.
    Teardown();
    port_.reset();
    // The surface is destroyed only after this body, so it is detached here to keep its events
    // from a view half gone.
    if (surface_) surface_->SetEvents(nullptr);
}

cTextView* cTextView::CreateInFrame(CVectorFrame& frame) {
    std::unique_ptr<cTextView> view(new (std::nothrow) cTextView);
    if (!view) return nullptr;
    view->surface_.reset(new (std::nothrow) platform::WindowSurface(1, 1, view.get()));
    if (!view->surface_) return nullptr;
    view->surface_->PlaceInChild(frame);
    if (view->Init(view->surface_.get()) != kNoErr) return nullptr;
    view->surface_->SetEvents(view.get());
    view->verticalBarShown_ = view->horizontalBarShown_ = false;
    view->Relayout(false, false);
    // Taken before the move empties the local pointer; from then on the frame owns the view and
    // the caller only borrows it.
    cTextView* made = view.get();
    frame.SetClientView(std::move(view));
    return made;
}

// Like CreateInFrame but without a frame: the caller owns the view, and a failed step returns null
// with the unfinished view freed.
std::unique_ptr<cTextView> cTextView::CreateDetached() {
    std::unique_ptr<cTextView> view(new (std::nothrow) cTextView);
    if (!view) return nullptr;
    view->surface_.reset(new (std::nothrow) platform::WindowSurface(1, 1, view.get()));
    if (!view->surface_) return nullptr;
    if (view->Init(view->surface_.get()) != kNoErr) return nullptr;
    view->surface_->SetEvents(view.get());
    view->Relayout(false, false);
    return view;
}

void cTextView::OnSize() {
    PCommonView::OnSize();
    if (!engine_) return;
    Resized(true);
    UpdateBars(true);
}

// Only a bare caret is switched off; a selection with text in it is left as it is when the focus
// goes.
void cTextView::OnKillFocus() {
    cFlowEngine* context = GetEditContext();
    if (context && context->Selection().HiliteState() != 0 && context->Selection().IsEmpty())
        context->Activate(false, true);
}

void cTextView::UpdateScrollBars(bool redraw) {
    SetScrollPos(true, redraw);
    SetScrollPos(false, redraw);
}

void cTextView::SetScrollPos(bool vertical, bool redraw) {
    std::int32_t position = 0;
    if (engine_) {
        const cLongPoint scroll = engine_->View()->Metrics().GetScroll();
        position = vertical ? scroll.v : scroll.h;
    }
    (vertical ? vbar_ : hbar_).position = position;
    if (surface_) surface_->SetScrollPosition(vertical, position);
    static_cast<void>(redraw);
}

// The two flags only tell whether anything differs; which bars show is worked out again from the
// sizes.
void cTextView::ShowScrollBars(bool vertical, bool horizontal, bool redraw) {
    if (verticalBarShown_ == vertical && horizontalBarShown_ == horizontal) return;
    UpdateBars(redraw);
}

bool cTextView::OnScrollBy(std::int32_t dh, std::int32_t dv, bool doScroll) {
    if (!engine_) return false;
    const auto limit = [this](bool vertical) {
        const cScrollBarState& bar = vertical ? vbar_ : hbar_;
        const std::int32_t total = vertical ? totalHeight_ : totalWidth_;
        const std::int32_t page = vertical ? pageV_ : pageH_;
        return bar.enabled ? std::max(0, total - page) : 0;
    };
    const cLongPoint scroll = engine_->View()->Metrics().GetScroll();
    if (!vbar_.shown || !vbar_.enabled) dv = 0;
    if (!hbar_.shown || !hbar_.enabled) dh = 0;
    // The upper bound does not fall below the present scroll, so a position left past the limit is
    // not pulled back by itself: at 350 with a limit of 300, +20 gives 0 and -20 gives -20.
    dv = std::clamp(scroll.v + dv, 0, std::max(scroll.v, limit(true))) - scroll.v;
    dh = std::clamp(scroll.h + dh, 0, std::max(scroll.h, limit(false))) - scroll.h;
    if (dv == 0 && dh == 0) return false;
    FocusDraw();
    cLongPoint delta{-dv, -dh};
    if (doScroll) {
        engine_->View()->ScrollBy(&delta);
        UpdateScrollBars(true);
    } else {
        engine_->View()->SuspendUpdates();
        engine_->View()->ScrollBy(&delta);
        engine_->View()->ResumeUpdates();
    }
    return true;
}

void cTextView::OnScroll(bool vertical, int code, std::int32_t position) {
    const std::int32_t line = kScrollLine;
    const std::int32_t page = vertical ? pageV_ : pageH_;
    const std::int32_t now = (vertical ? vbar_ : hbar_).position;
    std::int32_t amount = 0;
    switch (code) {
    case platform::kScrollLineUp: amount = -line; break;
    case platform::kScrollLineDown: amount = line; break;
    case platform::kScrollPageUp: amount = -page; break;
    case platform::kScrollPageDown: amount = page; break;
    case platform::kScrollTop: amount = -now; break;
    // This asks for a page too much and leaves the cut to OnScrollBy: total 500, page 200 and
    // position 100 ask for 400 and move 200.
    case platform::kScrollBottom: amount = (vertical ? totalHeight_ : totalWidth_) - now; break;
    case platform::kScrollThumbTrack:
    case platform::kScrollThumbPosition: amount = position - now; break;
    default: return;
    }
    if (vertical)
        OnScrollBy(0, amount, true);
    else
        OnScrollBy(amount, 0, true);
}

// A direction whose bar is hidden or disabled gets no movement, as OnScrollBy zeroes it.
void cTextView::OnWheel(int dh, int dv) { OnScrollBy(dh, dv, true); }

void cTextView::ScrollForKey(int key) {
    if (!engine_) return;
    if (key == kKeyHome || key == kKeyEnd) {
        std::uint16_t modifiers = platform::CurrentInput().modifiers;
        const bool control = (modifiers & kModControl) != 0;
        // Control is remembered above to choose the character, so it is taken out of the modifiers
        // before the key is passed on.
        modifiers = static_cast<std::uint16_t>((modifiers & ~kModControl) | 0x04);
        cKeyEvent event;
        event.character = key == kKeyHome ? (control ? 0x1E : 0x1C) : (control ? 0x1F : 0x1D);
        event.modifiers = modifiers;
        HandleKeyPress(event);
        return;
    }
    if (key != kKeyPageUp && key != kKeyPageDown) return;
    // Page keys keep the caret at its place in the window: its point is noted before the scroll
    // and clicked after it. With an active object no point is read, and 32000 falls outside a view
    // of ordinary size, so the click goes to the middle of the left edge instead.
    cShortPoint caret{32000, 0};
    const cTextRange range = engine_->Selection().Range();
    cEmbeddedElement* active = engine_->ActiveObject();
    if (!active) {
        std::int32_t lineHeight = 0;
        engine_->PositionToPoint(range.start.offset, range.start.side, &caret, &lineHeight);
        // The line's height is added in 64 bits and then clamped, so a caret far down cannot wrap
        // to a negative coordinate.
        caret.v = ClampTo16Bit(static_cast<std::int64_t>(caret.v) + lineHeight);
    }
    PCommonView::ScrollForKey(key);
    const cShortRect rect = engine_->View()->GetViewRect();
    std::int32_t lineHeight = 0;
    cShortPoint now{};
    engine_->PositionToPoint(range.start.offset, range.start.side, &now, &lineHeight);
    if (!active && now.v >= rect.top && now.v < rect.bottom && now.h >= rect.left && now.h < rect.right) return;
    cMouseEvent click;
    click.modifiers = kModRightButton;
    if (caret.v >= rect.top && caret.v < rect.bottom && caret.h >= rect.left && caret.h < rect.right) {
        click.v = caret.v;
        click.h = caret.h;
    } else {
        click.v = static_cast<std::int16_t>((rect.top + rect.bottom) / 2);
        click.h = rect.left;
    }
    // The base's Click is called directly, because this class's own would open the context menu
    // for the right-button modifier.
    PPageView::Click(click);
    EndTracking();
}

void cTextView::Click(const cMouseEvent& event) {
    // The base goes first, so the menu is chosen from the selection the click leaves.
    PPageView::Click(event);
    if (event.modifiers == kModRightButton) ContextMenu(event);
}

void cTextView::ContextMenu(const cMouseEvent& event) {
    std::uint32_t menu = 546;
    cFlowEngine* container = nullptr;
    if (engine_) {
        cFlowEngine* context = GetEditContext();
        cEmbeddedElement* selected = context ? context->SelectedObject() : nullptr;
        // The object selected in the edit context wins; the engine's active object is asked only
        // without one, and with neither the general menu 546 stays.
        if (!selected && engine_->ActiveObject()) selected = engine_->ActiveObject();
        if (selected && selected->GetKind() == MakeFourCC("imag"))
            menu = 547;
        else if (selected && selected->GetKind() == MakeFourCC("tabl"))
            menu = 548;
        static_cast<void>(container);
    }
    platform::Application* app = platform::Application::Instance();
    platform::PopupMenu(app ? app->GetMainWindow() : nullptr, menu, 0, event.screenH, event.screenV);
}

const platform::CommandMap* cTextView::GetCommandMap() const {
    // The page view's table is one static map, whichever view asks first.
    static const platform::CommandMap map = [this] {
        // Starts from a copy of the base's entries. The finished map serves every view, so a
        // handler must take its view from the target argument and not from the captured one.
        platform::CommandMap m(PPageView::GetCommandMap());
        // The mode commands; Refresh has no state entry and so is always
        // taken.
        cCommandHandler::Bridge<cTextView>(m, kSourceModeCommand, kPreviewModeCommand);
        cCommandHandler::Bridge<cTextView>(m, kModeItemCommand, kModeItemCommand);
        m.OnDo(kRefreshCommand, [](platform::CommandTarget& target, std::uint32_t id) {
            static_cast<cCommandHandler&>(static_cast<cTextView&>(target)).OnCommand(id);
        });
        m.OnDo(kPrintCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cTextView&>(target).PrintCommand(true);
        });
        m.OnDo(kPrintDirectCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<cTextView&>(target).PrintCommand(false);
        });
        return m;
    }();
    return &map;
}
