/*
 * Two ways through a page and the engines nested in its hosts. cElementWalker goes from object to
 * object: it gives a host first, then the contents of its nested engines, using a chain of walkers
 * linked by nested_ in which the innermost holds the current place. cElementPath goes from one
 * stretch of text between elements to the next, forwards or backwards, and keeps its place as a
 * stack of steps, outermost first. Its Next reports the top step, and Update moves the stack when
 * needsUpdate_ is set.
 */
#include "elements/element_walker.h"

#include <new>

#include "elements/flow_host.h"
#include "engine/flow_engine.h"
#include "toolbox/memory.h"

namespace {

// The casts hold only after these two tests; a null object gives null.
cFlowHostElement* AsHost(cRunObject* object) {
    if (!object || !object->IsElement()) return nullptr;
    auto* element = static_cast<cEmbeddedElement*>(object);
    return element->IsFlowHost() ? static_cast<cFlowHostElement*>(element) : nullptr;
}

} // namespace

// ------------------------------------------------------------ walker

cElementWalker::cElementWalker(cFlowEngine* engine, cFlowHostElement* host, std::uint32_t mode)
    : engine_(engine), host_(host), mode_(mode), iterator_(engine->Runs(), 0, mode) {}

// Each walker owns the next one in, so this frees the whole chain.
cElementWalker::~cElementWalker() { delete nested_; }

const cElementWalker& cElementWalker::Innermost() const {
    const cElementWalker* w = this;
    while (w->nested_)
        w = w->nested_;
    return *w;
}

cElementWalker& cElementWalker::Innermost() {
    cElementWalker* w = this;
    while (w->nested_)
        w = w->nested_;
    return *w;
}

cRunObject* cElementWalker::Current() const { return Innermost().iterator_.Object(); }
std::uint32_t cElementWalker::CurrentOffset() const { return Innermost().iterator_.Offset(); }
std::uint32_t cElementWalker::CurrentLength() const { return Innermost().iterator_.Length(); }

cFlowEngine* cElementWalker::CurrentEngine(cFlowHostElement** host) const {
    const cElementWalker& w = Innermost();
    if (host) *host = w.host_;
    return w.engine_;
}

// 0 while the walk is in the engine it was made for, one more for each nested engine entered.
std::int32_t cElementWalker::CurrentDepth() const {
    std::int32_t depth = 0;
    for (const cElementWalker* w = this; w->nested_; w = w->nested_)
        ++depth;
    return depth;
}

void cElementWalker::Seek(std::uint32_t offset) { Innermost().iterator_.Seek(offset); }

void cElementWalker::Resync() {
    cElementWalker& w = Innermost();
    w.iterator_.Seek(w.iterator_.Offset());
}

// Leaves nested_ on an object in the next nested engine that has one. On false nested_ is null and
// the caller steps past the host; this is also the result when memory runs out, so the host's
// remaining engines are then skipped.
bool cElementWalker::EnterNextNested() {
    while (++nestedIndex_ < nestedCount_) {
        cFlowEngine* engine = current_->GetNestedEngine(nestedIndex_);
        if (!engine) continue; // a covered table cell
        if (!AllocationAllowed()) return false;
        nested_ = new (std::nothrow) cElementWalker(engine, current_, mode_);
        if (!nested_) return false;
        // An engine without a matching object is dropped at once, so that Current never stops on
        // nothing inside a host.
        if (nested_->Current()) return true;
        delete nested_;
        nested_ = nullptr;
    }
    return false;
}

void cElementWalker::Next() {
    if (nested_) {
        // Only the innermost walker really moves. For a table with one picture in each of two
        // cells the order is the table, the first picture, the second picture, then what follows
        // the table.
        nested_->Next();
        if (nested_->Current()) return;
        delete nested_;
        nested_ = nullptr;
        if (EnterNextNested()) return;
    } else if (cFlowHostElement* host = AsHost(iterator_.Object())) {
        current_ = host;
        nestedCount_ = host->GetNestedEngineCount();
        nestedIndex_ = -1;
        if (EnterNextNested()) return;
    }
    iterator_.Next();
}

// ------------------------------------------------------------ path

cElementPath::cElementPath(cFlowEngine* top, cFlowEngine* startEngine,
                           cFlowHostElement* startHost, std::uint32_t offset, bool backwards)
    : top_(top), backwards_(backwards) {
    // The start step goes in first, then each enclosing engine is inserted before it, up to top_.
    // Only the outermost step can have a null host, which EngineOf reads as top_.
    cStep step{};
    step.host = startHost;
    step.index = startHost ? startHost->IndexOfNestedEngine(startEngine) : 0;
    step.offset = offset;
    if (!Push(step)) return;
    cFlowHostElement* host = startHost;
    while (host) {
        cFlowEngine* owner = host->GetOwner();
        if (!owner) break;
        cStep outer{};
        const std::int32_t at = owner->Runs().OffsetOfObject(host);
        // An outer step stands on the host itself. Forwards, 1 is added once the host is done;
        // backwards, the search looks below this offset.
        outer.offset = at < 0 ? 0 : static_cast<std::uint32_t>(at);
        cFlowHostElement* next = nullptr;
        if (owner != top_) {
            next = dynamic_cast<cFlowHostElement*>(owner->HostElement());
            outer.index = next ? next->IndexOfNestedEngine(owner) : 0;
        }
        outer.host = next;
        if (!steps_.Insert(0, &outer, 1)) break;
        host = next;
    }
}

bool cElementPath::Push(const cStep& step) {
    return steps_.Insert(steps_.Count(), &step, 1) != nullptr;
}

cFlowEngine* cElementPath::EngineOf(const cStep& step) const {
    return step.host ? step.host->GetNestedEngine(step.index) : top_;
}

// Moves to the next stretch and leaves its start in the top step and its length in remaining_.
// Forwards over 10 characters with a picture at 4, the stretches are 0 with length 4 and 5 with
// length 5.
void cElementPath::Update() {
    needsUpdate_ = false;
    while (steps_.Count() > 0) {
        cStep& s = Step(steps_.Count() - 1);
        cFlowEngine* engine = EngineOf(s);
        if (!engine) {
            steps_.Remove(steps_.Count() - 1, 1);
            // Forwards the outer step must still pass the host's one character; backwards it
            // already stands before it.
            remaining_ = backwards_ ? 0 : 1;
            continue;
        }
        const std::uint32_t length = engine->Text().Length();
        // remaining_ is the length of the stretch last reported, or the 1 that steps over an
        // element.
        if (!backwards_) s.offset += static_cast<std::uint32_t>(remaining_);
        if (s.offset > length) s.offset = length;
        remaining_ = 0;
        // The next element in the walking direction.
        cRunObject* element = nullptr;
        std::uint32_t at = 0;
        if (!backwards_) {
            for (cRunIterator it(engine->Runs(), s.offset, cRunIterator::kInline | cRunIterator::kFloating);
                 !it.Done(); it.Next()) {
                if (it.Offset() >= s.offset) {
                    element = it.Object();
                    at = it.Offset();
                    break;
                }
            }
        } else if (s.offset > 0) {
            for (cRunIterator it(engine->Runs(), s.offset,
                                 cRunIterator::kInline | cRunIterator::kFloating |
                                     cRunIterator::kBackward);
                 !it.Done(); it.Next()) {
                // An element at the offset itself lies ahead and does not count when going
                // backwards.
                if (it.Offset() < s.offset) {
                    element = it.Object();
                    at = it.Offset();
                    break;
                }
            }
        }
        if (element) {
            cFlowHostElement* host = AsHost(element);
            if (!backwards_) {
                remaining_ = static_cast<std::int32_t>(at - s.offset);
                if (remaining_ > 0) return;
                std::int32_t index = -1;
                if (host)
                    for (std::int32_t i = 0; i < host->GetNestedEngineCount(); ++i)
                        if (host->GetNestedEngine(i)) {
                            index = i;
                            break;
                        }
                // A host is entered at its first nested engine that exists. The outer step stays
                // on the host until the inner one is removed.
                if (index >= 0) {
                    cStep inner{};
                    inner.host = host;
                    inner.index = index;
                    if (!Push(inner)) return;
                    continue;
                }
                remaining_ = 1;
                continue;
            }
            // From offset 10 with an element at 4, this reports offset 5 and length 5. The next
            // round finds nothing between, and moves to 4 or into the host's last engine, starting
            // at its end.
            const std::uint32_t after = at + 1;
            remaining_ = static_cast<std::int32_t>(s.offset - after);
            s.offset = after;
            if (remaining_ > 0) return;
            std::int32_t index = -1;
            if (host)
                for (std::int32_t i = host->GetNestedEngineCount() - 1; i >= 0; --i)
                    if (host->GetNestedEngine(i)) {
                        index = i;
                        break;
                    }
            s.offset = at;
            if (index >= 0) {
                cStep inner{};
                inner.host = host;
                inner.index = index;
                inner.offset = host->GetNestedEngine(index)->Text().Length();
                if (!Push(inner)) return;
            }
            continue;
        }
        if (!backwards_) {
            remaining_ = static_cast<std::int32_t>(length - s.offset);
        } else {
            remaining_ = static_cast<std::int32_t>(s.offset);
            s.offset = 0;
        }
        // An engine not yet reported is given once even with no text left, so an empty cell
        // appears with length 0.
        if (remaining_ > 0 || !s.entered) return;
        // The outermost engine is finished; the empty stack makes Next return null from here on.
        if (steps_.Count() == 1) {
            steps_.Remove(0, 1);
            return;
        }
        cFlowHostElement* host = s.host;
        std::int32_t index = -1;
        if (!backwards_) {
            for (std::int32_t i = s.index + 1; i < host->GetNestedEngineCount(); ++i)
                if (host->GetNestedEngine(i)) {
                    index = i;
                    break;
                }
        } else {
            for (std::int32_t i = s.index - 1; i >= 0; --i)
                if (host->GetNestedEngine(i)) {
                    index = i;
                    break;
                }
        }
        remaining_ = 0;
        if (index >= 0) {
            s.index = index;
            s.offset = backwards_ ? host->GetNestedEngine(index)->Text().Length() : 0;
            // The step is reused for the neighbouring engine, which has not been reported yet.
            s.entered = 0;
            continue;
        }
        steps_.Remove(steps_.Count() - 1, 1);
        if (!backwards_) remaining_ = 1;
    }
}

cFlowEngine* cElementPath::Next(cFlowHostElement** host, std::uint32_t* offset,
                                std::int32_t* length) {
    if (needsUpdate_) Update();
    if (steps_.Count() == 0) return nullptr;
    cStep& s = Step(steps_.Count() - 1);
    // Marks the engine as reported, which lets Update leave it when no text remains.
    s.entered = 1;
    if (host) *host = s.host;
    if (offset) *offset = s.offset;
    if (length) *length = remaining_;
    return EngineOf(s);
}
