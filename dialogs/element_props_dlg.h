// cElementPropsDlg: the modal property dialog of one page element (a rule,
// a spacer, a form field...), or of an element about to be inserted. It
// fills its controls from the element when it opens; OK turns the controls
// into a change record posted to the page view as one undoable step, or
// into a new element inserted at the caret. Only the controls whose value
// differs from the one they showed at opening reach the element, so an
// untouched OK leaves every attribute as it was. Cancel changes nothing.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dialogs/kv_list_ctrl.h"
#include "dialogs/win_dlg.h"

class cChangeRecord;
class cEmbeddedElement;
class cFlowEngine;
class cLinkRef;
struct cChooserReply;
class PPageView;

class cElementPropsDlg : public cItemDlg {
public:
    explicit cElementPropsDlg(std::uint32_t templateId);

    void Init(std::uint32_t templateId, PPageView* view, cEmbeddedElement* element, cFlowEngine* engine);
    void SetContext(PPageView* view, cEmbeddedElement* element, cFlowEngine* engine);
    // Runs modally, then deletes the dialog: the caller never touches it again.
    int Run() override;
    void OnItem(std::uint32_t id, void* data) override;

    PPageView* View() const { return view_; }
    cEmbeddedElement* Element() const { return element_; }
    cFlowEngine* Engine() const { return engine_; }

protected:
    virtual void Load(std::uint32_t templateId);
    void OnInitDialog() override;
    void OnNotice(std::int32_t id, int notice) override;
    // The final classes' spin ranges, set once the element is loaded.
    virtual void SetSpinRanges() {}

    void LoadRule();
    void LoadSpacer();
    void LoadFormField();
    // The records of OK; null when nothing can be made.
    cChangeRecord* ApplyRule();
    void ApplySpacer();
    cChangeRecord* ApplyFormField(std::uint32_t templateId);
    void ToggleExclusiveChecks(std::uint32_t id);

    // Anchors, form markers, raw tags and comments, scripts
    // (element_props_marks.cpp): direct edits of an element, or a new one
    // inserted at the caret.
    void LoadAnchor();
    bool PageIsUtf8() const;
    void ApplyAnchor();
    void LoadForm();
    void ApplyForm();
    void LoadTag();
    void ApplyTag();
    void LoadScript();
    void BrowseScript();
    void ApplyScript();
    // Plug-ins, movies and applets (element_props_plugin.cpp): a "plug"
    // record posted as one undoable step.
    void LoadPlugin();
    void BrowsePlugin();
    void ApplyPlugin();
    // The final class's parameter grid; null for the dialogs without one.
    virtual cKVListCtrl* ParamGrid() { return nullptr; }
    // The length-prefixed path of the page the URLs are relative to; null
    // without one.
    const unsigned char* BasePath(unsigned char* buffer) const;
    // The link relative to the page's base, or as stored when it cannot be.
    void ShowURL(std::uint32_t id, const cLinkRef* link);
    // Asks for a file; a chosen one shows as a "file:" URL. False when none.
    bool ShowChosenFile(std::uint32_t id, bool (*choose)(cChooserReply*));

    // Whether any of the controls shows another value than at opening.
    bool Changed(std::int32_t id) const;
    bool Changed(std::int32_t id, std::int32_t other) const { return Changed(id) || Changed(other); }

private:
    std::string StateOf(std::int32_t id);
    void TakeSnapshot();
    void Post(cChangeRecord* record);

    PPageView* view_ = nullptr;
    cEmbeddedElement* element_ = nullptr;
    cFlowEngine* engine_ = nullptr;
    std::map<std::int32_t, std::string> opening_;
    // The parameters as the grid showed them at opening.
    std::vector<cKVListCtrl::Pair> openingParams_;
    bool snapshotTaken_ = false;
};

// One final class per template; they differ in their spin ranges and the
// buttons they map to OnItem.
class cLinePropsDlg final : public cElementPropsDlg {
public:
    cLinePropsDlg();
protected:
    void SetSpinRanges() override;
};

class cSpacerPropsDlg final : public cElementPropsDlg {
public:
    cSpacerPropsDlg();
protected:
    void SetSpinRanges() override;
};

class cTextFieldPropsDlg final : public cElementPropsDlg {
public:
    cTextFieldPropsDlg();
protected:
    void SetSpinRanges() override;
};

class cListPropsDlg final : public cElementPropsDlg {
public:
    cListPropsDlg();
protected:
    void SetSpinRanges() override;
};

class cTextAreaPropsDlg final : public cElementPropsDlg {
public:
    cTextAreaPropsDlg();
protected:
    void SetSpinRanges() override;
};

class cSubmitButtonPropsDlg final : public cElementPropsDlg {
public:
    cSubmitButtonPropsDlg();
};

class cCheckBoxPropsDlg final : public cElementPropsDlg {
public:
    cCheckBoxPropsDlg();
};

class cRadioButtonPropsDlg final : public cElementPropsDlg {
public:
    cRadioButtonPropsDlg();
};

class cNoteDlg final : public cElementPropsDlg {
public:
    cNoteDlg();
};

class cHtmlTagDlg final : public cElementPropsDlg {
public:
    cHtmlTagDlg();
};

class cAnchorPropsDlg final : public cElementPropsDlg {
public:
    cAnchorPropsDlg();
};

class cFormPropsDlg final : public cElementPropsDlg {
public:
    cFormPropsDlg();
};

class cJavaScriptPropsDlg final : public cElementPropsDlg {
public:
    cJavaScriptPropsDlg();
protected:
    void OnNotice(std::int32_t id, int notice) override;
};

class cPluginPropsDlg final : public cElementPropsDlg {
public:
    cPluginPropsDlg();
    cKVListCtrl& Grid() { return grid_; }

protected:
    void OnInitDialog() override;
    bool DoDataExchange() override;
    void OnNotice(std::int32_t id, int notice) override;
    void SetSpinRanges() override;
    std::uint32_t HelpId() const override;
    cKVListCtrl* ParamGrid() override { return &grid_; }

private:
    cKVListCtrl grid_;
};

// The dialog of a template, without parent; null for an id that has none
// here.
cElementPropsDlg* CreatePropertiesDialog(std::uint32_t templateId);
