/*
 * Tests draw sections and the context that carries a mouse drag across separate events. Sections
 * pushed on the context can be closed around a callback or between events and are then reopened in
 * their old order. A drag starts with BeginTracking, proceeds through Step and ends through
 * Finish, through a step that returns false or through the destruction of its engine; End and the
 * AfterTracking functions then run in turn. Most tests record these events in a log string, so one
 * comparison checks both the order and the number of open sections.
 */
#include "engine/track_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "engine/run_object.h"
#include "tests/support/memory_port.h"
#include "toolbox/graphics.h"

namespace {

// Takes the bytes from the highest down, so the code's first character comes first in the log.
std::string Name(FourCC code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

// A tracker whose body records what it saw and answers from a script.
class cScriptTracker : public cTracker {
  public:
    cScriptTracker(cFlowEngine* engine, std::string* log, int steps)
        : engine_(engine), log_(log), steps_(steps) {}
    // Logs the kind of step and the draw count before any notice goes out, so the count shows the
    // sections open around the step itself. The step that brings steps_ to zero returns false: a
    // script of 2 answers true, then false.
    bool Step(cTrackContext& context, bool tick) override {
        *log_ += tick ? "T" : "S";
        *log_ += std::to_string(engine_->DrawCount());
        if (tick) context.CallSuspended(kNoticeCheckScroll);
        return --steps_ > 0;
    }
    void End(cTrackContext&) override { *log_ += "E"; }
    cFlowEngine* Engine() const override { return engine_; }

  private:
    cFlowEngine* engine_;
    std::string* log_;
    int steps_;
};

// The three engines share one port, so the tests tell open sections apart by the current draw
// engine and the draw counts.
class TrackTest : public GraphicsTest {
  protected:
    MemoryPort memory{64, 64};
    cFlowEngine outer{&memory.port, 0, nullptr, 0};
    cFlowEngine inner{&memory.port, 0, nullptr, 0};
    cFlowEngine innermost{&memory.port, 0, nullptr, 0};
};

} // namespace

TEST_F(TrackTest, DrawSectionsSaveAndRestoreThePortState) {
    // The test expects no current port once its section has closed, so it starts from null; the
    // saver puts back the earlier port at the end.
    cPortSaver saver(nullptr);
    memory.port.SetForeColor(kBlackColor);
    memory.port.SetFontSize(12);
    // The sides are top, left, bottom, right: the clip must then show top 10 and right 40.
    outer.View()->SetViewRect(cShortRect{10, 10, 30, 40});
    cDrawSection section;
    ASSERT_TRUE(outer.View()->BeginDraw(&section));
    EXPECT_EQ(gCurrentPort, &memory.port);
    EXPECT_EQ(GetDrawEngine(), &outer);
    cShortRect clip;
    memory.port.GetClipBox(&clip);
    EXPECT_EQ(clip.top, 10);
    EXPECT_EQ(clip.right, 40);
    // Changes made inside the section, which closing it has to undo.
    memory.port.SetForeColor(kWhiteColor);
    memory.port.SetFontSize(30);
    // An inner section of the same engine opens nothing.
    cDrawSection again;
    EXPECT_FALSE(outer.BeginDraw(&again, true));
    EXPECT_TRUE(again.inner);
    EXPECT_FALSE(outer.EndDraw(&again, true));
    EXPECT_EQ(GetDrawEngine(), &outer);
    // Only the outermost end restores the port, its colour, font size and clip, and clears the
    // draw engine.
    outer.View()->EndDraw(&section);
    EXPECT_EQ(gCurrentPort, nullptr);
    EXPECT_EQ(GetDrawEngine(), nullptr);
    EXPECT_EQ(memory.port.GetForeColor(), kBlackColor);
    EXPECT_EQ(memory.port.GetFontSize(), 12);
    memory.port.GetClipBox(&clip);
    EXPECT_EQ(clip.bottom, 64); // the clip is the port again
}

TEST_F(TrackTest, CallSuspendedClosesEverySectionOnceAndReopensThemInOrder) {
    std::string log;
    std::vector<cFlowEngine*> engines{&outer, &inner, &innermost};
    // Writes down each engine's draw count while the callback runs, which is when all of them
    // should be closed.
    cTrackContext context([&](FourCC notice) {
        log += Name(notice);
        for (cFlowEngine* e : engines)
            log += std::to_string(e->DrawCount());
        return false;
    });
    // A click in a table inside a table cell holds three sections.
    cDrawSection sections[3];
    for (int i = 0; i < 3; ++i) {
        engines[i]->View()->BeginDraw(&sections[i]);
        // Pushed from the outside in, right after opening; the context reopens them in this order,
        // which makes the innermost engine current again.
        context.Push(engines[i]->View(), &sections[i]);
    }
    EXPECT_EQ(context.SectionCount(), 3);
    EXPECT_EQ(GetDrawEngine(), &innermost);
    EXPECT_FALSE(context.CallSuspended(kNoticeScrolled));
    // The notice followed by three zeros: it came once, with no section open in any of the
    // engines.
    EXPECT_EQ(log, "scrl000");
    EXPECT_EQ(GetDrawEngine(), &innermost);
    for (cFlowEngine* e : engines)
        EXPECT_EQ(e->DrawCount(), 1);

    // Popping checks that it pops what was pushed.
    EXPECT_FALSE(context.Pop(&sections[0]));
    EXPECT_EQ(context.SectionCount(), 3);
    for (int i = 2; i >= 0; --i) {
        EXPECT_TRUE(context.Pop(&sections[i]));
        engines[i]->View()->EndDraw(&sections[i]);
    }
    // Popping from an empty stack is refused too.
    EXPECT_FALSE(context.Pop(&sections[0]));
    EXPECT_EQ(GetDrawEngine(), nullptr);
}

TEST_F(TrackTest, ACallbackInsideACallbackIsCalledDirectly) {
    int depth = 0, calls = 0;
    // Filled in once the context exists, so the callback can call back into it.
    cTrackContext* self = nullptr;
    cTrackContext context([&](FourCC) {
        ++calls;
        // Only the first call recurses, so two calls are expected in all.
        if (depth++ == 0) self->CallSuspended(kNoticeResized);
        EXPECT_TRUE(self->InCallback());
        return false;
    });
    self = &context;
    cDrawSection section;
    outer.View()->BeginDraw(&section);
    context.Push(outer.View(), &section);
    context.CallSuspended(kNoticeScrolled);
    EXPECT_EQ(calls, 2);
    // The nested call found the sections closed already and must not reopen them; otherwise the
    // count would be off after the outer call.
    EXPECT_EQ(outer.DrawCount(), 1);
    context.Pop(&section);
    outer.View()->EndDraw(&section);
    EXPECT_EQ(outer.DrawCount(), 0);
}

TEST_F(TrackTest, ADragStepsWithItsSectionsOpenAndCompletesInTheCallersOrder) {
    std::string log;
    auto context = std::make_unique<cTrackContext>([&](FourCC notice) {
        log += "[" + Name(notice) + std::to_string(outer.DrawCount()) + "]";
        return false;
    });
    // The chain: the engine's click opens a section around the selection's
    // click, which opens its own and starts the drag.
    auto engineSection = std::make_shared<cDrawSection>();
    outer.View()->BeginDraw(engineSection.get());
    context->Push(outer.View(), engineSection.get());
    auto selectionSection = std::make_shared<cDrawSection>();
    outer.View()->BeginDraw(selectionSection.get());
    context->Push(outer.View(), selectionSection.get());
    // Ten steps are more than the test makes, so the drag ends through Finish and not by itself.
    context->BeginTracking(std::make_unique<cScriptTracker>(&outer, &log, 10));
    // Completions run in the order they were added. This one has to come first, since the
    // selection's section lies on top and Pop accepts no other.
    context->AfterTracking([&, selectionSection] {
        log += "P";
        EXPECT_TRUE(context->Pop(selectionSection.get()));
        outer.View()->EndDraw(selectionSection.get());
        log += "F"; // the selection fixes its side
    });
    context->AfterTracking([&, engineSection] {
        EXPECT_TRUE(context->Pop(engineSection.get()));
        outer.View()->EndDraw(engineSection.get());
        log += "C"; // the engine restarts its click count
    });
    context->AfterTracking([&] { log += "H"; }); // the host reads the result

    // Back in the event loop: nothing held.
    context->LeaveSections();
    EXPECT_EQ(outer.DrawCount(), 0);
    EXPECT_EQ(GetDrawEngine(), nullptr);
    EXPECT_TRUE(context->Step(false));
    EXPECT_TRUE(context->Step(true));
    EXPECT_EQ(outer.DrawCount(), 0);
    context->Finish();
    // S2 is the plain step with both sections open. T2 is the tick, whose notice runs with none
    // open. Finish makes one last step, S2, then calls End (E) and the completions: P and F for
    // the selection, C for the engine, H for the host.
    EXPECT_EQ(log, "S2T2[cksl0]S2EPFCH");
    EXPECT_FALSE(context->IsTracking());
    EXPECT_EQ(outer.DrawCount(), 0);
    EXPECT_EQ(context->SectionCount(), 0);
    // Nothing is tracked any more: after-code runs at once.
    context->AfterTracking([&] { log += "!"; });
    EXPECT_EQ(log.back(), '!');
}

TEST_F(TrackTest, AStepThatEndsTheLoopFinishesTheDrag) {
    std::string log;
    // No callback is needed here, since plain steps send no notices.
    cTrackContext context(nullptr);
    context.BeginTracking(std::make_unique<cScriptTracker>(&outer, &log, 2));
    context.AfterTracking([&] { log += "H"; });
    EXPECT_TRUE(context.Step(false));
    // The second step returns false, and End and the completion have run by the time the call
    // returns.
    EXPECT_FALSE(context.Step(false));
    EXPECT_EQ(log, "S0S0EH");
    // With nothing tracked, a step answers false and logs nothing.
    EXPECT_FALSE(context.Step(false));
    context.Finish(); // already over
    EXPECT_EQ(log, "S0S0EH");
}

TEST_F(TrackTest, DestroyingTheEngineCancelsItsDragFirst) {
    std::string log;
    cTrackContext context(nullptr);
    {
        cFlowEngine doomed(&memory.port, 0, nullptr, 0);
        auto section = std::make_shared<cDrawSection>();
        doomed.View()->BeginDraw(section.get());
        context.Push(doomed.View(), section.get());
        context.BeginTracking(std::make_unique<cScriptTracker>(&doomed, &log, 5));
        // The completion still uses the engine's view, so the cancelling must happen while the
        // engine can end a section, early in its destruction.
        context.AfterTracking([&, section, e = &doomed] {
            context.Pop(section.get());
            e->View()->EndDraw(section.get());
            log += "C";
        });
        // The engine is destroyed between events, with its section closed but still on the
        // context's stack.
        context.LeaveSections();
    }
    EXPECT_EQ(log, "EC"); // no last step, End and the completions
    EXPECT_FALSE(context.IsTracking());
    EXPECT_EQ(GetDrawEngine(), nullptr);
}

TEST_F(TrackTest, TheResultIsKeptForTheHost) {
    cTrackContext context(nullptr);
    // Starts at 9 to show that the flag is written, as 0, even when there is no result.
    std::uint8_t flag = 9;
    EXPECT_EQ(context.GetResult(&flag), nullptr);
    EXPECT_EQ(flag, 0);
    // SetResult hands the record to the context. GetResult only lends the pointer, while
    // TakeResult passes ownership to the caller and leaves the context empty.
    auto* record = new cByteChangeRecord(kChangeAlignment, 0);
    context.SetResult(record, nullptr, 1);
    EXPECT_EQ(context.GetResult(&flag), record);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(context.ResultCount(), 1);
    std::unique_ptr<cChangeRecord> taken = context.TakeResult();
    EXPECT_EQ(taken.get(), record);
    EXPECT_EQ(context.GetResult(&flag), nullptr);
}
