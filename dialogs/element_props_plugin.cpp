// The element dialog of plug-ins, movies and applets: source, size,
// spacing, NAME and the parameter list, posted as one "plug" change.
#include <new>

#include "dialogs/element_props_dlg.h"
#include "elements/applet_element.h"
#include "elements/movie_element.h"
#include "elements/plugin_element.h"
#include "platform/string_table.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/attr_list.h"
#include "toolbox/file_chooser.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"

namespace {

constexpr int kAppletTitleString = 26920;
constexpr int kMovieTitleString = 26921;
constexpr int kParamNameString = 20028;
constexpr int kParamValueString = 20029;
constexpr int kTitleStripHeight = 20;
constexpr std::int32_t kSpinMaximum = 32767;

}  // namespace

void cElementPropsDlg::LoadPlugin() {
    auto* plugin = dynamic_cast<cPluginElement*>(Element());
    if (!plugin) return;
    platform::Dialog* d = Window();
    // Other kinds keep the template's own title and its Browse button.
    const FourCC kind = plugin->GetKind();
    if (kind == kMovieKind) {
        // A movie's file is chosen where it is inserted.
        ShowItem(kPluginBrowseItem, false);
        EnableItem(kPluginLocationItem, false);
        if (d) d->SetTitle(platform::StringOr(kMovieTitleString, "Movie Properties"));
    } else if (kind == kAppletKind) {
        if (d) d->SetTitle(platform::StringOr(kAppletTitleString, "Java Applet Properties"));
    }
    ShowURL(kPluginLocationItem, plugin->GetSource());
    SetItemInt(kPluginWidthItem, plugin->Width());
    SetItemInt(kPluginHeightItem, plugin->Height());
    SetItemInt(kPluginHSpaceItem, plugin->HSpace());
    SetItemInt(kPluginVSpaceItem, plugin->VSpace());
    if (const unsigned char* name = plugin->Name()) SetItemPString(kPluginNameItem, name);
    if (cKVListCtrl* grid = ParamGrid(); grid && plugin->Params()) grid->SetPairs(plugin->Params());
}

void cElementPropsDlg::BrowsePlugin() {
    const bool applet = Element() && Element()->GetKind() == kAppletKind;
    static_cast<void>(ShowChosenFile(kPluginLocationItem, applet ? ChooseAppletFile : ChooseAnyFile));
}

void cElementPropsDlg::ApplyPlugin() {
    auto* plugin = dynamic_cast<cPluginElement*>(Element());
    if (!plugin) return;
    // The record is owned here until Post takes it, so each early return deletes it. Edits go into
    // the record and not the element, so a failure drops the whole edit rather than applying part
    // of it.
    cChangeRecord* own = plugin->GetChangeRecord(kChangePlugin);
    auto* record = dynamic_cast<cPluginChangeRecord*>(own);
    if (!record) {
        // The cast gives null both for a missing record and for one of another type. Deleting own
        // covers both, as delete on null does nothing.
        delete own;
        return;
    }
    // The record starts as the element stands; only the fields the user
    // changed replace its values, so an untouched OK writes the same tag.
    if (Changed(kPluginWidthItem)) record->width = GetItemInt(kPluginWidthItem);
    if (Changed(kPluginHeightItem)) record->height = GetItemInt(kPluginHeightItem);
    if (Changed(kPluginHSpaceItem)) record->hspace = GetItemInt(kPluginHSpaceItem);
    if (Changed(kPluginVSpaceItem)) record->vspace = GetItemInt(kPluginVSpaceItem);
    if (Changed(kPluginLocationItem)) {
        Str255 base;
        cLinkRef link;
        GetItemURL(kPluginLocationItem, BasePath(base), link);
        // The link is a local that ends with this block, so the record needs its own copy.
        if (record->source.CopyFrom(&link) != kNoErr) {
            delete record;
            return;
        }
    }
    if (Changed(kPluginNameItem)) {
        Str255 name;
        GetItemPString(kPluginNameItem, name);
        // An emptied name yields null on purpose, which clears the record's name; the test below
        // tells that from a failed copy. The old name is freed only once the new one is in hand.
        unsigned char* copy = name[0] > 0 ? NewPStringCopy(name, -1) : nullptr;
        if (name[0] > 0 && !copy) {
            delete record;
            return;
        }
        FreeCopy(record->name);
        record->name = copy;
    }
    // The rows are compared with those at opening as a whole, order included, so one edited value
    // or one moved row replaces the full list.
    if (cKVListCtrl* grid = ParamGrid(); grid && grid->Pairs() != openingParams_) {
        cAttrList* params = grid->GetPairs();
        if (!params) {
            delete record;
            return;
        }
        // The record owns its list: the old one goes before the one from GetPairs takes its place.
        delete record->params;
        record->params = params;
    }
    Post(record);
}

// ---------------------------------------------------------------- final class

cPluginPropsDlg::cPluginPropsDlg() : cElementPropsDlg(kPluginPropertiesDialog), grid_(1) {
    grid_.SetTitles(platform::StringOr(kParamNameString, "Name"), platform::StringOr(kParamValueString, "Value"), kTitleStripHeight);
}

void cPluginPropsDlg::OnInitDialog() {
    // The grid exists before the element's parameters fill it.
    DDX_KVListCtrl(*this, kPluginParamsGridItem, grid_);
    cElementPropsDlg::OnInitDialog();
}

bool cPluginPropsDlg::DoDataExchange() {
    // The same binding as in OnInitDialog. ApplyPlugin reads the rows from the grid itself.
    DDX_KVListCtrl(*this, kPluginParamsGridItem, grid_);
    return true;
}

void cPluginPropsDlg::OnNotice(std::int32_t id, int notice) {
    // The button's control id doubles as the id passed to OnItem. Other notices, and clicks on
    // other controls, go to the base class.
    if (notice == platform::kNoticeClicked && id == kPluginBrowseItem) OnItem(static_cast<std::uint32_t>(id), this);
    else cElementPropsDlg::OnNotice(id, notice);
}

void cPluginPropsDlg::SetSpinRanges() {
    // The spins run from 0 to 32767, the largest signed 16-bit value, so they cannot step below
    // zero. One that GetItem does not find is skipped.
    for (const std::int32_t spin : {kFirstSpinItem, kSecondSpinItem, kThirdSpinItem, kFourthSpinItem})
        if (platform::Dialog* d = GetItem(static_cast<std::uint32_t>(spin))) d->SetSpinRange(spin, 0, kSpinMaximum);
}

std::uint32_t cPluginPropsDlg::HelpId() const {
    const cEmbeddedElement* element = Element();
    // Applets share this dialog's template but have a help id of their own. Movies, other plug-ins
    // and a dialog without an element use the template's id.
    return element && element->GetKind() == kAppletKind ? kAppletHelpDialog : kPluginPropertiesDialog;
}
