#include "engine/engine_host.h"

#include "engine/flow_view.h"
#include "toolbox/error_report.h"
#include "platform/input_state.h"

cEngineHost::cEngineHost(int width, int height, std::uint8_t engineFlags)
    : window_(std::make_unique<platform::WindowSurface>(width, height, this)),
      port_(window_.get()) {
    engine_ = std::make_unique<cFlowEngine>(&port_, engineFlags, nullptr, 0);
    engine_->View()->Metrics().SetLimits(0, width);
    engine_->View()->SetViewRect(cShortRect{0, 0, static_cast<std::int16_t>(height),
                                            static_cast<std::int16_t>(width)});
    window_->SetEvents(this);
    // The caret blinks from an idle tick of the window's own until the
    // application's periodic tick drives it.
    window_->SetIdleInterval(100);
}

cEngineHost::~cEngineHost() {
    window_->SetEvents(nullptr);
    window_->SetIdleInterval(0);
    tracking_.reset(); // cancels a drag while the engine is still there
    engine_.reset();
}

bool cEngineHost::Notice(FourCC notice) {
    if (onNotice && onNotice(notice)) return true;
    if (notice == kNoticeCheckScroll || notice == kNoticeResized) {
        cEventRecord mouse;
        GetMouseEvent(&mouse);
        cShortPoint point{mouse.v, mouse.h};
        cLongPoint delta;
        if (engine_->View()->AutoScrollDelta(&point, 0, &delta)) engine_->View()->ScrollBy(&delta);
    }
    return false;
}

void cEngineHost::MouseDown(platform::WindowSurface*, const cEventRecord& event) {
    if (tracking_) EndTracking(); // a second button while dragging ends the drag
    tracking_ = std::make_unique<cTrackContext>([this](FourCC notice) { return Notice(notice); });
    lastClickResult = 0;
    auto* result = &lastClickResult;
    engine_->Click(cShortPoint{event.v, event.h}, event.modifiers, tracking_.get(), result);
    cTrackContext* context = tracking_.get();
    context->AfterTracking([this, context] {
        // An element's resize leaves its undo record here; the page view
        // makes its undoable action of it.
        std::uint8_t flag = 0;
        if (context->GetResult(&flag)) {
            context->TakeResult();
            ++undoRecordsTaken;
        }
    });
    if (tracking_->IsTracking())
        tracking_->LeaveSections();
    else
        tracking_.reset();
}

void cEngineHost::MouseMoved(platform::WindowSurface*, const cEventRecord& event) {
    if (tracking_) {
        if (!tracking_->Step(false)) EndTracking();
        return;
    }
    engine_->AdjustCursor(cShortPoint{event.v, event.h}, event.modifiers);
}

void cEngineHost::TrackTick(platform::WindowSurface*) {
    if (tracking_ && !tracking_->Step(true)) EndTracking();
}

void cEngineHost::MouseUp(platform::WindowSurface*, const cEventRecord&) {
    if (tracking_) EndTracking();
}

void cEngineHost::EndTracking() {
    std::unique_ptr<cTrackContext> context = std::move(tracking_);
    context->Finish();
    context.reset();
    const std::vector<cEventRecord> keys = std::move(queuedKeys_);
    queuedKeys_.clear();
    for (const cEventRecord& key : keys)
        TypeKey(key);
}

void cEngineHost::KeyDown(platform::WindowSurface*, const cEventRecord& event) {
    if (tracking_) {
        queuedKeys_.push_back(event);
        return;
    }
    TypeKey(event);
}

void cEngineHost::TypeKey(const cEventRecord& event) {
    const std::uint32_t code = event.message;
    if (code > 0xFF) return; // the page keys scroll a view; a lone engine has none
    cFlowEngine* target = keyTarget ? keyTarget() : nullptr;
    if (!target) target = engine_.get();
    if (code >= kLeftArrowKey && code <= kDownArrowKey) {
        target->ArrowKey(code, event.modifiers);
        return;
    }
    if (code == platform::kKeyBackspace) {
        const unsigned char byte = 8;
        target->Key(&byte, 0);
        return;
    }
    if (code == platform::kKeyDelete) {
        // Forward delete: the byte after an empty selection.
        cTextRange range = target->Selection().Range();
        if (range.start.offset == range.end.offset) {
            if (range.end.offset >= target->Text().Length()) return;
            range.end.offset += 1;
        }
        // As a key: a deletion that fails changes nothing, and says why.
        if (const ResultCode r = target->Replace(range, cInsertSpec()); r != kNoErr) ReportError(r);
        return;
    }
    if (code == platform::kKeyReturn) {
        const unsigned char mark = 24; // a new paragraph
        target->Key(&mark, 1);
        return;
    }
    if ((event.modifiers & kControlKey) && onCommandKey && onCommandKey(event)) return;
    if (code < 32 && code != platform::kKeyTab) return;
    if (event.modifiers & (kControlKey | kAltKey)) return; // commands, not text
    const unsigned char byte = static_cast<unsigned char>(code);
    target->Key(&byte, 1);
}

void cEngineHost::Wheel(platform::WindowSurface*, int dh, int dv) {
    cLongPoint delta{-dv, -dh};
    engine_->View()->ScrollBy(&delta);
}

void cEngineHost::FocusChanged(platform::WindowSurface*, bool focused) {
    engine_->Activate(focused);
}

void cEngineHost::Resized(platform::WindowSurface*, int width, int height) {
    // Lines that cannot be broken anew for lack of memory keep the old width's
    // breaks until the next layout.
    if (engine_->View()->Metrics().SetLimits(0, width))
        static_cast<void>(engine_->Lines().RecalcAll());
    engine_->View()->SetViewRect(cShortRect{0, 0, static_cast<std::int16_t>(height),
                                            static_cast<std::int16_t>(width)});
}

void cEngineHost::IdleTick(platform::WindowSurface*) {
    if (!tracking_) engine_->Idle();
}

void cEngineHost::Redraw(platform::WindowSurface*, const platform::Region& region) {
    cTempRgn area;
    *area.Get() = region;
    port_.RegionToLogical(area);
    engine_->View()->RedrawRegion(area, true, false, false);
}
