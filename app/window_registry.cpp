/*
 * Finds, makes and activates windows by class GUID. OpenOrActivate first searches the open frames
 * through FindInstance, and only when none matches goes through CreateInstance to
 * CreateRegisteredWindow, which looks the class up in a table filled by the two Register methods.
 * Reference rules differ along the way: a found window comes with a reference to release, a
 * created one without. Classes must be registered before windows of them can be made.
 */
#include "app/window_registry.h"

#include <cstring>

#include "app/vector_frame.h"
#include "platform/document_template.h"
#include "platform/windows.h"

namespace {

IWindowRegistry* gRegistry = nullptr;

}  // namespace

IWindowRegistry* GetWindowRegistry() { return gRegistry; }
// Takes no reference, so the installed registry must outlive its use here or be replaced by null
// first.
void InstallWindowRegistry(IWindowRegistry* registry) { gRegistry = registry; }

IRegisteredWindow* QueryRegisteredWindow(platform::ChildWindow* frame) {
    auto* managed = dynamic_cast<CVectorFrame*>(frame);
    // The cast turns null and unmanaged windows alike into null, so callers may pass a frame that
    // was never made.
    if (!managed || managed->IsDestroyed()) return nullptr;
    void* out = nullptr;
    return managed->Registered()->QueryInterface(kIID_IRegisteredWindow, &out) ? static_cast<IRegisteredWindow*>(out)
                                                                               : nullptr;
}

bool ActivateFrame(platform::ChildWindow* frame) {
    if (!frame) return false;
    // Only a minimised window changes state; a maximised one is shown maximised again.
    if (frame->GetShowState() == platform::kShowMinimized) frame->Show(platform::kShowNormal);
    else frame->Show(frame->GetShowState());
    frame->Activate();
    return true;
}

bool cWindowRegistry::GuidLess::operator()(const cClassGuid& a, const cClassGuid& b) const {
    // The map needs just a consistent strict order, so comparing the 16 raw bytes is enough.
    return std::memcmp(a.bytes, b.bytes, 16) < 0;
}

bool cWindowRegistry::QueryInterface(const cClassGuid& iid, void** out) {
    if (iid != kIID_IWindowRegistry) {
        *out = nullptr;
        return false;
    }
    AddRef();
    *out = static_cast<IWindowRegistry*>(this);
    return true;
}

IRegisteredWindow* cWindowRegistry::FindInstance(const cClassGuid& guid, const StateRecord* record,
                                                 std::uint32_t flags) {
    const std::vector<platform::ChildWindow*> frames = frames_ ? frames_() : std::vector<platform::ChildWindow*>{};
    // Searched from the end, so the most recently made frame wins when several match.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        IRegisteredWindow* window = QueryRegisteredWindow(*it);
        if (!window) continue;
        cClassGuid its;
        window->GetClassGuid(its);
        if (its == guid && window->Match(record, flags)) return window;
        // Each rejected candidate gives its reference back; the match above is returned still
        // holding its own.
        window->Release();
    }
    return nullptr;
}

platform::ChildWindow* cWindowRegistry::CreateRegisteredWindow(const cClassGuid& guid, const StateRecord* record,
                                                               const cLongRect* rect) {
    const auto found = classes_.find(guid);
    if (found == classes_.end()) return nullptr;
    const ClassEntry& entry = found->second;
    // A template takes precedence over a factory, and on this path rect is not used.
    if (platform::DocumentTemplate* documentTemplate = entry.documentTemplate) {
        platform::Document* document = documentTemplate->CreateNewDocument();
        if (!document) return nullptr;
        platform::ChildWindow* frame = documentTemplate->CreateNewFrame(*document, nullptr);
        if (!frame) {
            // No frame exists to go with the document, so it is freed here.
            delete document;
            return nullptr;
        }
        // Hidden: the caller shows it. The views are told once more, as the
        // framework's frames expect.
        documentTemplate->InitialUpdateFrame(*frame, *document, false);
        frame->InitialUpdateViews();
        // A frame that is not managed is still returned, but gets no GUID and no InitDocument
        // call.
        if (IRegisteredWindow* window = QueryRegisteredWindow(frame)) {
            window->SetClassGuid(guid);
            window->InitDocument(document, record);
            window->Release();
        }
        return frame;
    }
    if (!entry.factory) return nullptr;
    IRegisteredWindow* window = entry.factory(record, 0);
    if (!window) return nullptr;
    // The GUID is what FindInstance compares, so without this stamp a later search would not find
    // the window under its class.
    window->SetClassGuid(guid);
    window->MoveToRect(rect);
    platform::ChildWindow* frame = window->GetFrame();
    window->Release();
    return frame;
}

IRegisteredWindow* cWindowRegistry::CreateInstance(const cClassGuid& guid, const StateRecord* record) {
    // Page and image windows open their record's path as a document; until
    // documents exist such a record makes no window.
    if (record && (guid == kPageWindowClass || guid == kImageWindowClass)) return nullptr;
    platform::ChildWindow* frame = CreateRegisteredWindow(guid, record, nullptr);
    IRegisteredWindow* window = QueryRegisteredWindow(frame);
    // The count goes from 1 to 2 in the query and back to 1 here; the pointer stays valid through
    // the frame's own reference.
    if (window) window->Release();
    return window;
}

void cWindowRegistry::RegisterFactory(const cClassGuid& guid, WindowFactory factory) {
    // Registering a GUID again replaces the whole entry, including a template set earlier.
    classes_[guid] = ClassEntry{nullptr, std::move(factory)};
}

void cWindowRegistry::RegisterTemplate(const cClassGuid& guid, platform::DocumentTemplate* documentTemplate) {
    classes_[guid] = ClassEntry{documentTemplate, {}};
}

bool cWindowRegistry::OpenOrActivate(const cClassGuid& guid, const StateRecord* record, std::uint32_t flags) {
    if (IRegisteredWindow* found = FindInstance(guid, record, flags)) {
        // Fetched while the reference is held, since found is not used after its release.
        platform::ChildWindow* frame = found->GetFrame();
        found->Navigate(record);
        found->Release();
        return ActivateFrame(frame);
    }
    IRegisteredWindow* made = CreateInstance(guid, record);
    // Nothing is released here because CreateInstance hands out no reference. The result is false
    // when no window could be made.
    return made && ActivateFrame(made->GetFrame());
}
