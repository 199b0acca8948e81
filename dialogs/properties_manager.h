// cPropertiesManager: decides which property dialog or pane edits what. It
// maps an element kind to its dialog template, runs the modal element
// dialogs (Object Properties, a double-click, the insert commands that ask
// first), and owns the two floating panes (Table and Frame Properties):
// they follow the current page view, hide and come back as the caret moves,
// and remember for the run whether they were open and where they stood.
// CSettingsMiniFrameWnd is the fixed-size frame a pane floats in.
#pragma once
#include <cstdint>

#include "engine/run_object.h"
#include "platform/tool_frame.h"

class cElementPropsDlg;
class cEmbeddedElement;
class cFlowEngine;
class cPropertyPane;
class PPageView;

// The template of an element kind's dialog; 0 for a kind without one.
// Some kinds depend on the element (a submit button, a check box, a note).
std::uint32_t GetPropertiesDialogId(FourCC kind, const cEmbeddedElement* element);

// The two pane slots.
enum class ePaneSlot : std::uint8_t { kTable = 0, kFrame = 1 };

// What a slot's issue installs: the pane made in a frame, and whether the
// view has something for it (a caret in a table, a frame of a frame set).
// Without a maker opening a pane ends silently.
struct cPaneMaker {
    cPropertyPane* (*make)(platform::ToolFrame* frame) = nullptr;
    bool (*applies)(PPageView& view) = nullptr;
};
void InstallPaneMaker(ePaneSlot slot, const cPaneMaker& maker);

// The run's memory of a slot (never written to the profile).
struct cPaneSlot {
    cPropertyPane* pane = nullptr;
    class CSettingsMiniFrameWnd* frame = nullptr;
    bool open = false;
    std::int16_t cornerTop = 0;  // 0: none remembered
    std::int16_t cornerLeft = 0;
    std::uint32_t lastPage = 0;  // the table pane's page when it was last destroyed
};
cPaneSlot& PaneSlot(ePaneSlot slot);

class CSettingsMiniFrameWnd : public platform::ToolFrameListener {
public:
    CSettingsMiniFrameWnd(ePaneSlot slot, const char* caption);
    ~CSettingsMiniFrameWnd() override;

    platform::ToolFrame& Frame() { return frame_; }
    cPropertyPane* Pane() const { return pane_; }
    void SetPane(cPropertyPane* pane) { pane_ = pane; }

    // A close, whoever asks: the corner is remembered and the open state
    // forgotten; then the frame goes.
    bool OnFrameCloseRequest() override;
    // The window is gone: the slot forgets the pane, and frame and pane
    // are deleted.
    void OnFrameDestroyed() override;

private:
    ePaneSlot slot_;
    cPropertyPane* pane_ = nullptr;
    platform::ToolFrame frame_;
};

class cPropertiesManager {
public:
    cPropertiesManager() = default;
    virtual ~cPropertiesManager();
    cPropertiesManager(const cPropertiesManager&) = delete;
    cPropertiesManager& operator=(const cPropertiesManager&) = delete;

    // The element dialog of a template, without parent; null for none.
    virtual cElementPropsDlg* CreateDialog(std::uint32_t templateId);

    void ShowSelectionProperties(PPageView* view);
    void RunInsertDialog(PPageView* view, FourCC kind);
    // Form Properties: the form marker around the caret, or a new one
    // inserted when there is none.
    void ShowFormProperties(PPageView* view);
    // The Link dialog of the view's selection, and the Page Properties
    // dialog of its page.
    void ShowLinkDialog(PPageView* view);
    void ShowPageProperties(PPageView* view);

    bool IsTablePropertiesVisible() const { return IsVisible(ePaneSlot::kTable); }
    bool IsFramePropertiesVisible() const { return IsVisible(ePaneSlot::kFrame); }
    void SetCurrentView(PPageView* view, bool noReopen);
    void ViewClosing(PPageView* view);
    void ShowTableProperties(PPageView* view) { ShowPane(ePaneSlot::kTable, view); }
    void ShowFrameProperties(PPageView* view) { ShowPane(ePaneSlot::kFrame, view); }
    void OpenTableProperties() { OpenPane(ePaneSlot::kTable); }
    void OpenFrameProperties() { OpenPane(ePaneSlot::kFrame); }
    void RefreshPanes();
    void CommitPanes();

    PPageView* CurrentView() const { return current_; }

private:
    bool IsVisible(ePaneSlot slot) const;
    void ShowPane(ePaneSlot slot, PPageView* view);
    void OpenPane(ePaneSlot slot);

    PPageView* current_ = nullptr;
};

// The controller the application made at start-up; null before and after.
cPropertiesManager* GetPropertiesManager();
void SetPropertiesManager(cPropertiesManager* manager);
