// cFlowHostElement: an element that owns nested engines of its own (a table's
// cells and caption, a form field's value). The page's engine sees only the
// host character; editing inside the host edits its active nested engine.
// The base makes nested engines with the right view, port, background and
// margins, forwards idle time, activation and hiliting to the active one,
// and finds the engine under a point or the host holding an element.
//
// cHostedFlowView: the view of every nested engine; it tells its host when
// lines changed, so that a table can lay itself out again when a cell grows.
#pragma once
#include <cstdint>

#include "engine/embedded_element.h"
#include "engine/flow_view.h"

class cFlowEngine;
class cFlowHostElement;

class cHostedFlowView : public cFlowView {
  public:
    explicit cHostedFlowView(cFlowHostElement* host) : host_(host) {}
    void LinesChanged(const cSavedMetrics& saved, std::int32_t firstLine, std::int32_t lastLine,
                      bool floatsUnchanged) override;
    cFlowHostElement* Host() const { return host_; }

  private:
    cFlowHostElement* host_;
};

class cFlowHostElement : public cEmbeddedElement {
  public:
    explicit cFlowHostElement(cFlowEngine* owner = nullptr) : cEmbeddedElement(owner) {}
    ~cFlowHostElement() override;

    // The nested-engine operations.
    virtual void SyncNestedSettings();
    // True when the host took care of changed lines itself.
    virtual bool NestedChanged(cFlowEngine* /*engine*/) { return false; }
    virtual void ShowNestedSelection(cFlowEngine* /*engine*/) {}
    // Index negative: the active engine.
    virtual cFlowEngine* GetNestedEngine(std::int32_t /*index*/) const { return nested_; }
    virtual std::int32_t GetNestedEngineCount() const { return 1; }
    virtual bool SetActiveNestedEngine(cFlowEngine* /*engine*/, bool /*redraw*/) { return false; }
    // Point in document coordinates; bottom and right edges are outside.
    virtual cFlowEngine* GetEngineAtPoint(cShortPoint point) const;
    virtual void GetNestedViewRect(cFlowEngine* engine, cShortRect* rect) const;
    virtual cFlowEngine* CreateNestedEngine();
    virtual cFlowEngine* CloneNestedEngine(cFlowEngine* source, bool relayout);
    virtual std::int8_t GetNestedBlockKind() const { return 0; }
    virtual std::uint8_t GetNestedEngineFlags() const { return 4; }
    virtual void GetNestedExtent(std::int32_t* height, std::int32_t* width) const {
        *height = 0;
        *width = 0;
    }
    virtual void GetNestedViewOffset(cShortRect* margins) const { *margins = {}; }

    std::int32_t IndexOfNestedEngine(const cFlowEngine* engine) const;
    ResultCode CopyNestedEngine(cFlowEngine* source, cFlowEngine* destination, bool relayout);
    // The host directly holding the target: this host when the target is in
    // the engine itself, else the first nested host that holds it.
    cEmbeddedElement* FindEngineIn(const cRunObject* target, cFlowEngine* engine);

    std::uint32_t GetFlags() const override { return cEmbeddedElement::GetFlags() | kRunLive; }
    bool AdjustCursor(cShortPoint point, std::uint32_t modifiers, bool entered) override;
    void Idle() override;
    std::uint32_t GetIdleInterval() const override;
    void SetOwner(cFlowEngine* owner) override;
    cEmbeddedElement* FindEngineOf(const cRunObject* object) override {
        return FindEngineIn(object, nested_);
    }
    void SetHilited(bool hilited, bool flag = false) override;
    bool IsFlowHost() const override { return true; }
    void GetChangedRegion(bool* relayout, RgnHandle region, const cShortRect* clip) override;

  protected:
    cFlowEngine* Nested() const { return nested_; }
    void SetNested(cFlowEngine* engine) { nested_ = engine; }

  private:
    cFlowEngine* nested_ = nullptr;
};

// The engine where editing happens while `engine` is in front: the engine
// itself without an active element, null when that element is no host,
// else the host's active nested engine.
cFlowEngine* GetEditingEngine(cFlowEngine* engine);
// Activates the element in the engine (null deactivates) and, for a host,
// its nested engine with the same arguments.
void ActivateElement(cFlowEngine* engine, cEmbeddedElement* element, bool redraw, bool activate);
// The engine a port point addresses; the element under it goes out.
cFlowEngine* GetEngineAtOffset(cFlowEngine* engine, cShortPoint point,
                               cEmbeddedElement** element);
