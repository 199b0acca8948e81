// The window registry: finds the open window of a window class that shows a
// given thing, makes a new one, or does either, without knowing the class.
// Window classes are named by class GUIDs and registered once at start-up
// with a factory; windows describe what they show by an opaque state record
// that the registry hands unchanged to the factory and to each window's
// match test. It also remembers the current window.
//
// Interfaces are plain abstract classes in the COM manner: QueryInterface
// gives the interface asked for or none, AddRef and Release count
// references. A managed frame counts on itself and keeps one reference of
// its own, so the count never reaches zero while the window lives; the
// window's life is the Qt window's.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "app/class_guid.h"
#include "toolbox/geometry.h"

namespace platform {
class ChildWindow;
class CommandTarget;
class Document;
class DocumentTemplate;
}  // namespace platform
class cStream;

// A state record: its bytes, or none (null).
using StateRecord = std::vector<unsigned char>;

// What every interface answers.
class IComObject {
public:
    virtual bool QueryInterface(const cClassGuid& iid, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IComObject() = default;
};

class IRegisteredWindow : public IComObject {
public:
    virtual bool Match(const StateRecord* record, std::uint32_t flags) = 0;
    virtual platform::ChildWindow* GetFrame() = 0;
    // The placement record, written to and read from the stream.
    virtual void SaveState(cStream& stream) = 0;
    virtual void LoadState(cStream& stream) = 0;
    // Empty when the window is not kept in the workspace.
    virtual StateRecord GetState() = 0;
    virtual void Navigate(const StateRecord* record) = 0;
    virtual std::uint32_t InitDocument(platform::Document* document, const StateRecord* record) = 0;
    virtual void SetClassGuid(const cClassGuid& guid) = 0;
    virtual void GetClassGuid(cClassGuid& guid) = 0;
    virtual bool ReservedFlagA() = 0;
    // Keeps one object with the window (a reference held); nothing calls it.
    virtual void SetAttachedObject(IComObject* object) = 0;
    // With a new reference, or none.
    virtual IComObject* GetAttachedObject() = 0;
    virtual void MoveToRect(const cLongRect* rect) = 0;
    // The window's active view.
    virtual platform::CommandTarget* GetView() = 0;
    virtual bool ReservedFlagB(std::uint32_t value) = 0;
    virtual void Close(std::uint32_t ignored) = 0;

protected:
    ~IRegisteredWindow() = default;
};

// Takes (record or none, 0); returns a window holding one reference for the
// caller, or none.
using WindowFactory = std::function<IRegisteredWindow*(const StateRecord* record, std::uint32_t)>;

class IWindowRegistry : public IComObject {
public:
    // With a reference for the caller.
    virtual IRegisteredWindow* FindInstance(const cClassGuid& guid, const StateRecord* record,
                                            std::uint32_t flags) = 0;
    // Without a reference: the window keeps itself alive.
    virtual IRegisteredWindow* CreateInstance(const cClassGuid& guid, const StateRecord* record) = 0;
    virtual void RegisterFactory(const cClassGuid& guid, WindowFactory factory) = 0;
    // Not owned: the application keeps its templates.
    virtual void RegisterTemplate(const cClassGuid& guid, platform::DocumentTemplate* documentTemplate) = 0;
    virtual void SetCurrent(platform::ChildWindow* frame) = 0;
    virtual platform::ChildWindow* GetCurrent() = 0;
    // Activates the window that matches, else makes one and shows it.
    virtual bool OpenOrActivate(const cClassGuid& guid, const StateRecord* record, std::uint32_t flags) = 0;
    virtual void WindowDestroyed(platform::ChildWindow* frame) = 0;

protected:
    ~IWindowRegistry() = default;
};

// The registry the application answers with.
class cWindowRegistry : public IWindowRegistry {
public:
    // `frames` lists the frame windows in the order they were made.
    explicit cWindowRegistry(std::function<std::vector<platform::ChildWindow*>()> frames)
        : frames_(std::move(frames)) {}

    bool QueryInterface(const cClassGuid& iid, void** out) override;
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override { return --references_; }
    IRegisteredWindow* FindInstance(const cClassGuid& guid, const StateRecord* record,
                                    std::uint32_t flags) override;
    IRegisteredWindow* CreateInstance(const cClassGuid& guid, const StateRecord* record) override;
    void RegisterFactory(const cClassGuid& guid, WindowFactory factory) override;
    void RegisterTemplate(const cClassGuid& guid, platform::DocumentTemplate* documentTemplate) override;
    void SetCurrent(platform::ChildWindow* frame) override { current_ = frame; }
    platform::ChildWindow* GetCurrent() override { return current_; }
    bool OpenOrActivate(const cClassGuid& guid, const StateRecord* record, std::uint32_t flags) override;
    void WindowDestroyed(platform::ChildWindow*) override {}

    // One window of a registered class, hidden; none for an unknown class,
    // a factory that makes nothing or a template that makes no document or
    // no frame.
    platform::ChildWindow* CreateRegisteredWindow(const cClassGuid& guid, const StateRecord* record,
                                                  const cLongRect* rect);
    // Empties the class table (at exit).
    void ClearClasses() { classes_.clear(); }
    std::uint32_t References() const { return references_; }

private:
    struct GuidLess {
        bool operator()(const cClassGuid& a, const cClassGuid& b) const;
    };
    std::function<std::vector<platform::ChildWindow*>()> frames_;
    // A class with a template is a document window class; else its
    // factory makes its windows.
    struct ClassEntry {
        platform::DocumentTemplate* documentTemplate = nullptr;
        WindowFactory factory;
    };
    std::map<cClassGuid, ClassEntry, GuidLess> classes_;
    platform::ChildWindow* current_ = nullptr;
    std::uint32_t references_ = 1;
};

// The frame's registered-window interface, with a reference; none for a
// window that is no managed frame.
IRegisteredWindow* QueryRegisteredWindow(platform::ChildWindow* frame);

// Restores the window when minimised and activates it; false for none.
bool ActivateFrame(platform::ChildWindow* frame);

// The application's registry (null outside its life).
IWindowRegistry* GetWindowRegistry();
void InstallWindowRegistry(IWindowRegistry* registry);
