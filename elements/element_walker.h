// cElementWalker visits every run object of an engine and, depth first, of
// every engine nested in its flow hosts (a host before its contents).
// cElementPath walks the plain text of an engine and its nested engines as
// a sequence of ranges between elements, forwards or backwards, from a
// position that may lie inside a nested engine. Both live on the caller's
// stack for one walk; the text must not change during it.
#pragma once
#include <cstdint>

#include "engine/run_table.h"
#include "toolbox/dyn_array.h"

class cFlowEngine;
class cFlowHostElement;

class cElementWalker {
  public:
    cElementWalker(cFlowEngine* engine, cFlowHostElement* host, std::uint32_t mode);
    virtual ~cElementWalker();
    cElementWalker(const cElementWalker&) = delete;
    cElementWalker& operator=(const cElementWalker&) = delete;

    void Next();
    cRunObject* Current() const;
    std::uint32_t CurrentOffset() const;
    std::uint32_t CurrentLength() const;
    cFlowEngine* CurrentEngine(cFlowHostElement** host) const;
    // Nesting depth of the current object: 0 in the walked engine.
    std::int32_t CurrentDepth() const;
    void Seek(std::uint32_t offset);
    void Resync();

  private:
    const cElementWalker& Innermost() const;
    cElementWalker& Innermost();
    // Finds the host's next nested engine with objects; true when found.
    bool EnterNextNested();

    cFlowEngine* engine_;
    cFlowHostElement* host_;
    std::uint32_t mode_;
    cRunIterator iterator_;
    cElementWalker* nested_ = nullptr;
    cFlowHostElement* current_ = nullptr; // the host being descended
    std::int32_t nestedCount_ = 0;
    std::int32_t nestedIndex_ = -1;
};

class cElementPath {
  public:
    cElementPath(cFlowEngine* top, cFlowEngine* startEngine, cFlowHostElement* startHost,
                 std::uint32_t offset, bool backwards);
    void Update();
    // The engine of the current range (null when the walk has ended).
    cFlowEngine* Next(cFlowHostElement** host, std::uint32_t* offset, std::int32_t* length);
    void SetRemaining(std::int32_t length) { remaining_ = length; }

  private:
    struct cStep {
        cFlowHostElement* host;
        std::int32_t index;
        std::uint32_t offset;
        std::uint8_t entered;
        std::uint8_t pad[3];
    };
    cStep& Step(std::int32_t i) { return *static_cast<cStep*>(steps_.At(i)); }
    cFlowEngine* EngineOf(const cStep& step) const;
    bool Push(const cStep& step);

    cFlowEngine* top_;
    std::int32_t remaining_ = 0;
    cDynArray steps_{sizeof(cStep), 4};
    bool backwards_;
    bool needsUpdate_ = true;
};
