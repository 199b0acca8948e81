/*
 * Tests the list that gives registered elements their idle calls at set intervals. A test
 * registers elements, moves a fake clock by hand and calls Tick, which runs Idle on the elements
 * that are due, inside a draw section of the engine that owns them. Repeated registrations are
 * counted, and the list must stay consistent when an Idle call adds or removes entries during the
 * walk.
 */
#include "engine/timed_object_list.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/flow_engine.h"
#include "engine/flow_view.h"
#include "tests/engine/test_element.h"

namespace {

// Milliseconds as the list sees them; time stands still until a test changes this.
std::uint32_t gNow = 0;
std::uint32_t Clock() {
    return gNow;
}

// An element that counts its idle steps and can run code inside one.
class cIdler : public cTestElement {
  public:
    // Notes which engine is drawing before running the hook, so a test can tell whose section was
    // open during the call.
    void Idle() override {
        ++idles;
        idledIn = GetDrawEngine();
        if (onIdle) onIdle();
    }
    int idles = 0;
    cFlowEngine* idledIn = nullptr;
    std::function<void()> onIdle;
};

class TimedObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock value is a global shared by the tests, so it starts again from zero for each
        // one.
        gNow = 0;
        SetMillisecondClock(Clock);
        // Elements local to a test body die before TearDown, and their destructors need the list
        // to be installed still.
        SetTimedObjectList(&list);
    }
    void TearDown() override {
        SetTimedObjectList(nullptr);
        SetMillisecondClock(nullptr);
    }
    cFlowEngine engine{nullptr, 0, nullptr, 0};
    cTimedObjectList list;
};

} // namespace

TEST_F(TimedObjectsTest, RegisteringTwiceNeedsTwoUnregisters) {
    cIdler a;
    ASSERT_NE(list.Register(&a, 100), nullptr);
    // Only raises the registration count; the object keeps its one entry.
    list.Register(&a, 900);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.EntryAt(0).interval, 100u); // the first interval stays
    list.Unregister(&a, false);
    EXPECT_EQ(list.IndexOf(&a), 0);
    list.Unregister(&a, false);
    EXPECT_EQ(list.IndexOf(&a), -1);
    list.Unregister(&a, false); // not listed: ignored
    list.Register(&a, 100);
    list.Register(&a, 100);
    // Force removes the entry at once, although two registrations are outstanding.
    list.Unregister(&a, true);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TimedObjectsTest, AnObjectIsServicedOnceItsIntervalHasPassed) {
    cIdler a;
    a.SetOwner(&engine);
    list.Register(&a, 500);
    // The interval runs from the last service: after the call at 500 the next is due at 1000, so
    // 999 is one millisecond too early.
    const struct {
        std::uint32_t now;
        int idles;
    } ticks[] = {{166, 0}, {498, 0}, {500, 1}, {664, 1}, {999, 1}, {1000, 2}};
    for (const auto& t : ticks) {
        gNow = t.now;
        list.Tick();
        EXPECT_EQ(a.idles, t.idles) << t.now;
    }
    EXPECT_EQ(a.idledIn, &engine); // inside a draw section of its engine's view
    // The section opened for the service has been closed again.
    EXPECT_EQ(engine.DrawCount(), 0);
}

TEST_F(TimedObjectsTest, TheTickCounterWrapsHarmlessly) {
    cIdler a;
    a.SetOwner(&engine);
    gNow = 0xFFFFFF00u;
    // Falls due at 0xFFFFFF00 + 0x200, which wraps round to 0x100.
    list.Register(&a, 0x200);
    gNow = 0x50; // 0x150 later
    list.Tick();
    // 0x150 is 336 elapsed milliseconds, short of the 512 asked for.
    EXPECT_EQ(a.idles, 0);
    gNow = 0x100;
    list.Tick();
    EXPECT_EQ(a.idles, 1);
}

TEST_F(TimedObjectsTest, AnObjectUnregisteringItselfGoesInTheSameTickAndTheRestAreServiced) {
    cIdler a, b, c;
    for (cIdler* e : {&a, &b, &c}) {
        e->SetOwner(&engine);
        list.Register(e, 10);
    }
    // b sits between two others, so a walk that removed it and still moved on by one would pass
    // over c.
    b.onIdle = [&] { list.Unregister(&b, false); };
    gNow = 10;
    list.Tick();
    EXPECT_EQ(a.idles, 1);
    EXPECT_EQ(b.idles, 1);
    EXPECT_EQ(c.idles, 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(&b), -1);
    EXPECT_FALSE(list.IsTicking());
}

TEST_F(TimedObjectsTest, ObjectsRegisteredDuringATickWaitForTheNextAndStorageMayMove) {
    cIdler a;
    a.SetOwner(&engine);
    std::vector<std::unique_ptr<cIdler>> added;
    // The new entries have interval 0 and are due at once; they stay at zero idles only because
    // the walk leaves out what was added after it began.
    a.onIdle = [&] {
        // Enough new entries to move the storage under the walk.
        for (int i = 0; i < 40; ++i) {
            added.push_back(std::make_unique<cIdler>());
            added.back()->SetOwner(&engine);
            list.Register(added.back().get(), 0);
        }
        a.onIdle = nullptr;
    };
    list.Register(&a, 0);
    list.Tick();
    EXPECT_EQ(list.Count(), 41);
    for (const auto& e : added)
        EXPECT_EQ(e->idles, 0);
    // The clock has not moved, yet interval 0 makes all 41 entries due again.
    list.Tick();
    for (const auto& e : added)
        EXPECT_EQ(e->idles, 1);
    EXPECT_EQ(a.idles, 2);
}

TEST_F(TimedObjectsTest, ElementsInNoEngineAreNotServicedAndDyingElementsLeaveTheList) {
    {
        cIdler loose;
        // Registered twice, so that a single ordinary unregister in the destructor would not be
        // enough to empty the list.
        list.Register(&loose, 0);
        list.Register(&loose, 0);
        list.Tick();
        EXPECT_EQ(loose.idles, 0);
    }
    EXPECT_EQ(list.Count(), 0); // the destructor unregisters with force
}

TEST_F(TimedObjectsTest, TheHostIsTheViewOfTheOutermostEngine) {
    // A cell engine inside a host element that sits in the page engine.
    cFlowEngine cell(nullptr, 0, nullptr, 0);
    cIdler host, inner;
    host.SetOwner(&engine);
    cell.SetHostElement(&host);
    inner.SetOwner(&cell);
    // The search climbs from inner to the cell engine, through its host element to the page
    // engine, and stops there because that engine has no host element.
    EXPECT_EQ(list.GetHost(&inner), engine.View());
    EXPECT_EQ(list.GetHost(&host), engine.View());
    cIdler loose;
    EXPECT_EQ(list.GetHost(&loose), nullptr);
    list.Register(&inner, 0);
    list.Tick();
    EXPECT_EQ(inner.idledIn, &cell); // serviced in its own engine's section
}
