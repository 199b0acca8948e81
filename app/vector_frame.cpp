/*
 * Ties a child window to the window registry: it reports activation and destruction there, passes
 * activation on to its client view, and saves and restores its placement. The registry sees the
 * frame through the nested RegisteredImpl, which forwards to the frame's virtual methods, so
 * subclass overrides take effect there too. References are counted in the frame, but reaching a
 * count never deletes it; destroying the window ends its life.
 */
#include "app/vector_frame.h"

#include "app/placement_record.h"
#include "platform/document_template.h"

CVectorFrame::CVectorFrame(platform::MainWindow& main) : platform::ChildWindow(main) {
    if (IWindowRegistry* app = GetWindowRegistry()) {
        void* out = nullptr;
        // The successful query adds the reference that the destructor gives back.
        if (app->QueryInterface(kIID_IWindowRegistry, &out)) registry_ = static_cast<IWindowRegistry*>(out);
    }
}

CVectorFrame::~CVectorFrame() {
    // Reset by hand so that the view goes while the attached object and the registry are still
    // held.
    client_.reset();
    if (attached_) attached_->Release();
    if (registry_) registry_->Release();
}

void CVectorFrame::SetAttachedObject(IComObject* object) {
    // Adding before releasing keeps an object alive when it is set again and the frame held its
    // last reference.
    if (object) object->AddRef();
    if (attached_) attached_->Release();
    attached_ = object;
}

const platform::CommandMap* CVectorFrame::GetCommandMap() const {
    static const platform::CommandMap map = [] {
        platform::CommandMap m;
        m.OnDo(kCloseCommand, [](platform::CommandTarget& target, std::uint32_t) {
            static_cast<CVectorFrame&>(target).RequestClose();
        });
        m.OnState(kCloseCommand, [](platform::CommandTarget&, platform::CommandState& state) { state.Enable(true); });
        return m;
    }();
    return &map;
}

void CVectorFrame::OnActivate(bool active) {
    // Comes before the unchanged test, so a repeated activation still makes this frame current.
    // Deactivation leaves the registry's current window alone.
    if (active && registry_) registry_->SetCurrent(this);
    if (active == active_) return;
    active_ = active;
    if (client_) client_->OnActivateView(active);
}

void CVectorFrame::SetClientView(std::unique_ptr<cFrameClient> view) {
    client_ = std::move(view);
    // A view set into an already active frame must be told here, since OnActivate returns early
    // while the state is unchanged.
    if (client_ && active_) client_->OnActivateView(true);
}

void CVectorFrame::OnDestroy() {
    if (!registry_) return;
    registry_->WindowDestroyed(this);
    // Leaves no pointer to a destroyed window in the registry; if another frame is current, it
    // stays so.
    if (registry_->GetCurrent() == this) registry_->SetCurrent(nullptr);
}

void CVectorFrame::SaveState(cStream& stream) {
    cPlacementRecord record;
    const platform::WindowRect normal = NormalRect();
    record.normal = {.top = normal.top, .left = normal.left, .bottom = normal.bottom, .right = normal.right};
    record.showCommand = static_cast<std::uint32_t>(GetShowState());
    const platform::WindowRect now = ScreenRect();
    record.current = {.top = now.top, .left = now.left, .bottom = now.bottom, .right = now.right};
    record.dockingFlag = dockingFlag_;
    // A short record is caught by the workspace, which leaves the window out.
    (void)WritePlacementRecord(stream, record);
}

void CVectorFrame::LoadState(cStream& stream) {
    cPlacementRecord record;
    record.dockingFlag = dockingFlag_;
    // A record that ends early restores nothing.
    if (ReadPlacementRecord(stream, record) != kNoErr) return;
    dockingFlag_ = record.dockingFlag;
    // Any show value other than minimised or maximised restores as normal, so a stored hidden
    // state does not bring back an invisible window.
    const int show = record.showCommand == kShowMinimized || record.showCommand == kShowMaximized
                         ? static_cast<int>(record.showCommand)
                         : platform::kShowNormal;
    // Only the normal rectangle is restored; the current one that SaveState also writes is not
    // used here.
    SetPlacement({record.normal.left, record.normal.top, record.normal.right, record.normal.bottom}, show);
}

std::uint32_t CVectorFrame::InitDocument(platform::Document* document, const StateRecord*) {
    if (document) document->OnNewDocument();
    return 0;
}

void CVectorFrame::MoveToRect(const cLongRect* rect) {
    if (!rect || (rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0)) return;
    SetPlacement({rect->left, rect->top, rect->right, rect->bottom}, GetShowState());
}

bool CVectorFrame::RegisteredImpl::QueryInterface(const cClassGuid& iid, void** out) {
    if (iid != kIID_IRegisteredWindow) {
        *out = nullptr;
        return false;
    }
    AddRef();
    *out = static_cast<IRegisteredWindow*>(this);
    return true;
}
