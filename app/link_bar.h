// The Link to bar: the label "Link to:" and the URL field, which shows the
// link of the active page's selection and applies an edited URL to it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/url_field.h"

namespace platform {
class BarTextField;
class ControlBar;
}  // namespace platform

inline constexpr std::uint32_t kLinkBarLabelId = 9998;
inline constexpr std::uint32_t kLinkBarFieldId = 9999;
// The view's command: the field's value was committed.
inline constexpr std::uint32_t kLinkBarCommitCommand = 25825;
inline constexpr int kLinkBarLabelString = 5040;

// An edit box on a bar whose text is applied to the active document window.
class cToolbarEdit : public cTextField {
public:
    explicit cToolbarEdit(std::unique_ptr<platform::BarTextField> field);
    ~cToolbarEdit() override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    bool HasFocus() const override;
    void PutCaretAtEnd() override;

    bool IsModified() const;
    bool IsEnabled() const;
    void SetEnabled(bool enabled);
    void Focus(bool selectAll);
    // Unless forced, only an edited text goes to the active view (command
    // 25825, the force flag as its parameter); the field is then unedited.
    void ApplyIfModified(bool force);
    // What was last copied in a page reaches the clipboard, so that a paste
    // into the field gives it.
    virtual void PrepareClipboard();
    platform::BarTextField& Field() { return *field_; }

private:
    std::unique_ptr<platform::BarTextField> field_;
};

// The field's own edit commands, answered only while it has the keyboard
// focus: Cut 57635, Copy 57634, Clear 57632, Paste 57637, Undo 57643,
// Select All 57642.
class cLinkEdit final : public cToolbarEdit {
public:
    using cToolbarEdit::cToolbarEdit;
    static bool IsEditCommand(std::uint32_t id);
    // Whether the command is enabled now; false without the focus.
    bool EditCommandEnabled(std::uint32_t id);
    // False when the field does not have the focus (the command is not its).
    bool DoEditCommand(std::uint32_t id);
};

class cLinkToolBar {
public:
    cLinkToolBar() = default;
    ~cLinkToolBar();
    cLinkToolBar(const cLinkToolBar&) = delete;
    cLinkToolBar& operator=(const cLinkToolBar&) = delete;
    // Places the label and the field on the bar's first two items.
    bool Create(platform::ControlBar& bar);
    // The field is enabled for a page window's active view out of preview,
    // or another document window's; unless being edited it shows the
    // view's selection link.
    void IdleUpdate();
    cLinkEdit* Field() const { return field_.get(); }

private:
    std::unique_ptr<cLinkEdit> field_;
};

// The main window's URL field; null without one.
cLinkEdit* GetLinkBarField();
