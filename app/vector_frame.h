// CVectorFrame: the base of every managed child window in the main window.
// It carries its class GUID, answers the registry's per-window interface,
// tells the registry when it becomes current and when it goes, and writes
// and reads its own placement record for the workspace file. Subclasses
// override the match test, the state record and the document set-up.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/window_registry.h"
#include "platform/windows.h"

inline constexpr std::uint32_t kCloseCommand = 57602;

// The view that fills a frame's client area: it hears when its frame is
// activated or deactivated (OnActivateView).
class cFrameClient {
public:
    virtual ~cFrameClient() = default;
    virtual void OnActivateView(bool active) = 0;
};

class CVectorFrame : public platform::ChildWindow {
public:
    explicit CVectorFrame(platform::MainWindow& main);
    ~CVectorFrame() override;

    virtual bool IsManagedFrame() const { return true; }
    virtual bool ReservedFlagA() { return false; }
    virtual bool ReservedFlagB(std::uint32_t) { return true; }
    virtual void SetAttachedObject(IComObject* object);
    virtual platform::CommandTarget* GetView() { return ActiveViewTarget(); }
    virtual void SetClassGuid(const cClassGuid& guid) { classGuid_ = guid; }
    virtual void GetClassGuid(cClassGuid& guid) const { guid = classGuid_; }
    virtual void SaveState(cStream& stream);
    virtual void LoadState(cStream& stream);
    // Not kept in the workspace unless a subclass says what it shows.
    virtual StateRecord GetState() { return {}; }
    virtual void Navigate(const StateRecord*) {}
    virtual bool Match(const StateRecord*, std::uint32_t) { return true; }
    // A new document window: the document is set up as a new one.
    virtual std::uint32_t InitDocument(platform::Document* document, const StateRecord* record);
    // Does nothing for none or (0, 0, 0, 0).
    virtual void MoveToRect(const cLongRect* rect);
    // Destroys the window without asking.
    virtual void Close(std::uint32_t) { Destroy(); }
    virtual std::string GetTitle() const { return Title(); }

    // The frame owns the view of its client area and destroys it with
    // itself, before its window goes.
    void SetClientView(std::unique_ptr<cFrameClient> view);
    cFrameClient* ClientView() const { return client_.get(); }
    // The caller takes the view over (it goes before the frame's window).
    cFrameClient* ReleaseClientView() { return client_.release(); }

    IRegisteredWindow* Registered() { return &registered_; }
    std::uint32_t References() const { return references_; }
    std::uint32_t DockingFlag() const { return dockingFlag_; }

    const platform::CommandMap* GetCommandMap() const override;

protected:
    void OnActivate(bool active) override;
    void OnDestroy() override;

private:
    class RegisteredImpl final : public IRegisteredWindow {
    public:
        explicit RegisteredImpl(CVectorFrame& frame) : frame_(frame) {}
        bool QueryInterface(const cClassGuid& iid, void** out) override;
        std::uint32_t AddRef() override { return ++frame_.references_; }
        std::uint32_t Release() override { return --frame_.references_; }
        bool Match(const StateRecord* record, std::uint32_t flags) override { return frame_.Match(record, flags); }
        platform::ChildWindow* GetFrame() override { return &frame_; }
        void SaveState(cStream& stream) override { frame_.SaveState(stream); }
        void LoadState(cStream& stream) override { frame_.LoadState(stream); }
        StateRecord GetState() override { return frame_.GetState(); }
        void Navigate(const StateRecord* record) override { frame_.Navigate(record); }
        std::uint32_t InitDocument(platform::Document* document, const StateRecord* record) override {
            return frame_.InitDocument(document, record);
        }
        void SetClassGuid(const cClassGuid& guid) override { frame_.SetClassGuid(guid); }
        void GetClassGuid(cClassGuid& guid) override { frame_.GetClassGuid(guid); }
        bool ReservedFlagA() override { return frame_.ReservedFlagA(); }
        void SetAttachedObject(IComObject* object) override { frame_.SetAttachedObject(object); }
        IComObject* GetAttachedObject() override {
            if (frame_.attached_) frame_.attached_->AddRef();
            return frame_.attached_;
        }
        void MoveToRect(const cLongRect* rect) override { frame_.MoveToRect(rect); }
        platform::CommandTarget* GetView() override { return frame_.GetView(); }
        bool ReservedFlagB(std::uint32_t value) override { return frame_.ReservedFlagB(value); }
        void Close(std::uint32_t ignored) override { frame_.Close(ignored); }

    private:
        CVectorFrame& frame_;
    };

    cClassGuid classGuid_;
    IWindowRegistry* registry_ = nullptr;
    IComObject* attached_ = nullptr;  // one reference held
    std::uint32_t dockingFlag_ = 0;  // no docking service answers
    std::uint32_t references_ = 1;   // its own
    RegisteredImpl registered_{*this};
    std::unique_ptr<cFrameClient> client_;
    bool active_ = false;
};
