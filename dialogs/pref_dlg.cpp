/*
 * Runs the preferences as a property sheet whose pages edit private copies of the settings. A
 * page's constructor copies its group from cPreferences into members; Exchange(false) shows the
 * members in the controls and Exchange(true) reads them back. The sheet reads a page when it is
 * left and the current one at OK, then calls OnPageOK on the pages that were opened, and these
 * write to the store and save. Revert and Defaults change controls only, so cancelling leaves the
 * store as it was.
 */
#include "dialogs/pref_dlg.h"

#include <algorithm>

#include "app/application.h"
#include "platform/dialog.h"
#include "platform/folder_tree.h"
#include "platform/string_table.h"
#include "platform/text_codec.h"
#include "resources/dialogs/dialog_ids.h"
#include "toolbox/site_mappings.h"
#include "toolbox/error_report.h"

namespace {

constexpr int kPreferencesCaption = 20020;
constexpr int kRemoteTitleString = 20030;
constexpr int kLocalTitleString = 20031;
constexpr int kMappingsStripHeight = 20;
constexpr int kMappingsLinesPerRow = 2;

// The store's length-prefixed fields hold their size less one byte.
template <std::size_t N>
std::string FieldText(const unsigned char (&field)[N]) {
    // The length byte is not relied on beyond the array: in a 16-byte field a length of 200 is
    // read as 15.
    const std::size_t length = std::min<std::size_t>(field[0], N - 1);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

template <std::size_t N>
void SetField(unsigned char (&field)[N], const std::string& text) {
    // Text that is too long is cut without notice. N may be at most 256, or the length would not
    // fit its byte. The zero fill removes the tail of a longer earlier text.
    const std::size_t length = std::min(text.size(), N - 1);
    std::fill(std::begin(field), std::end(field), 0);
    field[0] = static_cast<unsigned char>(length);
    std::copy_n(text.begin(), length, field + 1);
}

// The most bytes an image folder may have: what the store hands out.
constexpr std::size_t kImageFolderLimit = 255;

// The line-separator list, in the order it shows.
constexpr std::uint8_t kLineSepCodes[] = {kLineSepCR, kLineSepLF, kLineSepCRLF};

}  // namespace

// ---------------------------------------------------------------- cPrefPage

cPrefPage::cPrefPage(std::uint32_t templateId, std::string title, cPreferences& prefs)
    : cItemDlg(templateId), prefs_(prefs), title_(std::move(title)) {}

cPrefPage::~cPrefPage() = default;

void cPrefPage::OnItem(std::uint32_t, void*) {}

// Fills the controls when the page's window first comes up; later showings are filled by
// OnSheetPageChange.
void cPrefPage::OnInitDialog() { Exchange(false); }

void cPrefPage::OnNotice(std::int32_t id, int notice) {
    if (notice != platform::kNoticeClicked) return;
    // Revert shows the members again. These are the values loaded at the start or, once the page
    // has been left, those read from the controls at that moment.
    if (id == kPrefRevertItem) Exchange(false);
    else if (id == kPrefDefaultsItem) UseDefaults();
    else OnPageClick(id);
}

// ---------------------------------------------------------------- General

cPrefGeneral::cPrefGeneral(cPreferences& prefs) : cPrefPage(kPrefGeneralPage, "General", prefs) {
    visibleAnchor = prefs.misc.visibleAnchor != 0;
    padCells = prefs.misc.padCells != 0;
    previewJava = prefs.misc.previewJava != 0;
    // The check box has the opposite sense of the stored flag: fullSiteWindow 0 checks it, and
    // OnPageOK turns it round again.
    onlyPages = prefs.misc.fullSiteWindow == 0;
}

void cPrefGeneral::Exchange(bool out) {
    // Pairing each control with the address of its member lets one loop serve both directions, so
    // an added check box needs one entry here besides its load and save.
    const std::pair<std::uint32_t, int*> checks[] = {{kPrefVisibleAnchorItem, &visibleAnchor},
                                                     {kPrefPadCellsItem, &padCells},
                                                     {kPrefPreviewJavaItem, &previewJava},
                                                     {kPrefOnlyPagesItem, &onlyPages}};
    for (const auto& [id, field] : checks) {
        if (out) *field = IsItemChecked(id) ? 1 : 0;
        else SetItemCheck(id, *field != 0);
    }
}

void cPrefGeneral::OnPageOK() {
    // The group is copied from the store and then overwritten field by field, so anything in it
    // that the page does not show is kept.
    cPreferences::Misc group = prefs_.misc;
    group.visibleAnchor = static_cast<std::uint8_t>(visibleAnchor);
    group.padCells = static_cast<std::uint8_t>(padCells);
    group.previewJava = static_cast<std::uint8_t>(previewJava);
    group.fullSiteWindow = onlyPages ? 0 : 1;
    prefs_.misc = group;
    prefs_.SaveMisc(group);
}

// Touches the controls only. The members follow when the page is next read, so until then Revert
// can still undo this.
void cPrefGeneral::UseDefaults() {
    SetItemCheck(kPrefVisibleAnchorItem, true);
    SetItemCheck(kPrefPadCellsItem, true);
    SetItemCheck(kPrefPreviewJavaItem, true);
    SetItemCheck(kPrefOnlyPagesItem, false);
}

// ---------------------------------------------------------------- Output

cPrefCodeGen::cPrefCodeGen(cPreferences& prefs) : cPrefPage(kPrefOutputPage, "Output", prefs) {
    genAppName = prefs.output.genAppName != 0;
    genAuthor = prefs.output.genAuthor != 0;
    genTime = prefs.output.genTime != 0;
    extension = FieldText(prefs.output.ext);
    author = FieldText(prefs.output.author);
    lineSep = prefs.output.lineSep;
    returnCode = prefs.output.cr;
}

void cPrefCodeGen::Exchange(bool out) {
    platform::Dialog& d = PageDialog();
    // Without a window there is nothing to read, and the members already hold the right values;
    // going on would replace them with whatever absent controls give.
    if (!d.HasWindow()) return;
    const std::pair<std::uint32_t, int*> checks[] = {
        {kPrefGenAppNameItem, &genAppName}, {kPrefGenAuthorItem, &genAuthor}, {kPrefGenTimeItem, &genTime}};
    for (const auto& [id, field] : checks) {
        if (out) *field = IsItemChecked(id) ? 1 : 0;
        else SetItemCheck(id, *field != 0);
    }
    if (out) {
        extension = d.ItemText(kPrefExtensionItem);
        author = d.ItemText(kPrefAuthorItem);
        const int chosen = d.ComboSelection(kPrefLineSepItem);
        // No choice reads as -1, which the writer takes as a lone CR.
        lineSep = chosen >= 0 && chosen < static_cast<int>(std::size(kLineSepCodes))
                      ? static_cast<std::int8_t>(kLineSepCodes[chosen])
                      : std::int8_t{-1};
        // No selection reads as -1 and is taken as entry 0, since the value is stored as an
        // unsigned byte.
        returnCode = std::max(0, d.ComboSelection(kPrefReturnItem));
        return;
    }
    // The edits take no more than the store keeps.
    d.SetItemLimit(kPrefExtensionItem, static_cast<int>(sizeof(cPreferences::Output::ext) - 1));
    d.SetItemLimit(kPrefAuthorItem, static_cast<int>(sizeof(cPreferences::Output::author) - 1));
    d.SetItemText(kPrefExtensionItem, extension);
    d.SetItemText(kPrefAuthorItem, author);
    // A stored code that is not in the table leaves the list without a selection, which is read
    // back as -1 when the page is left.
    int index = -1;
    for (int i = 0; i < static_cast<int>(std::size(kLineSepCodes)); ++i)
        if (lineSep == static_cast<std::int8_t>(kLineSepCodes[i])) index = i;
    d.SetComboSelection(kPrefLineSepItem, index);
    // Any stored value other than 1 shows as entry 0.
    d.SetComboSelection(kPrefReturnItem, returnCode == 1 ? 1 : 0);
}

void cPrefCodeGen::OnPageOK() {
    cPreferences::Output group = prefs_.output;
    group.genAppName = static_cast<std::uint8_t>(genAppName);
    group.genAuthor = static_cast<std::uint8_t>(genAuthor);
    group.genTime = static_cast<std::uint8_t>(genTime);
    group.lineSep = lineSep;
    group.cr = static_cast<std::uint8_t>(returnCode);
    SetField(group.ext, extension);
    SetField(group.author, author);
    prefs_.output = group;
    prefs_.SaveOutput(group);
}

void cPrefCodeGen::UseDefaults() {
    platform::Dialog& d = PageDialog();
    // Only the two texts come from SetOutputDefaults. The check boxes and lists are set from
    // constants here, so a change to that function does not reach them; entry 2 is kLineSepCRLF.
    cPreferences::Output defaults;
    cPreferences::SetOutputDefaults(defaults);
    SetItemCheck(kPrefGenAppNameItem, true);
    SetItemCheck(kPrefGenAuthorItem, false);
    SetItemCheck(kPrefGenTimeItem, false);
    d.SetItemText(kPrefExtensionItem, FieldText(defaults.ext));
    d.SetItemText(kPrefAuthorItem, FieldText(defaults.author));
    d.SetComboSelection(kPrefLineSepItem, 2);  // DOS/Windows
    d.SetComboSelection(kPrefReturnItem, 0);
}

// ---------------------------------------------------------------- Images

cPrefImages::cPrefImages(cPreferences& prefs) : cPrefPage(kPrefImagesPage, "Images", prefs) {
    folderChoice = prefs.images.isGlobal ? 1 : 0;
    folder = prefs.images.imageFolder;
    // Zero stands for CERN and 1 for NCSA, the reverse of the stored isCern flag; OnPageOK turns
    // it back.
    mapFormat = prefs.images.isCern ? 0 : 1;
}

void cPrefImages::Exchange(bool out) {
    platform::Dialog& d = PageDialog();
    if (!d.HasWindow()) return;
    if (out) {
        // One button of each pair is enough to read: the other is taken to be its opposite.
        folderChoice = d.ItemChecked(kPrefImageFolderRadio) ? 1 : 0;
        folder = d.ItemText(kPrefImageFolderItem);
        mapFormat = d.ItemChecked(kPrefMapCernItem) ? 0 : 1;
        return;
    }
    d.SetItemChecked(kPrefSameFolderRadio, folderChoice == 0);
    d.SetItemChecked(kPrefImageFolderRadio, folderChoice == 1);
    d.SetItemText(kPrefImageFolderItem, folder);
    d.SetItemChecked(kPrefMapCernItem, mapFormat == 0);
    d.SetItemChecked(kPrefMapNcsaItem, mapFormat == 1);
    // Has to follow the radio buttons above, because it takes its answer from their state.
    EnableBrowse();
}

void cPrefImages::EnableBrowse() {
    platform::Dialog& d = PageDialog();
    // Asks the control and not folderChoice, which is only brought up to date when the page is
    // read and so lags behind a click.
    d.EnableItem(kPrefImageBrowseItem, d.ItemChecked(kPrefImageFolderRadio));
}

void cPrefImages::OnPageOK() {
    cPreferences::Images group = prefs_.images;
    group.isGlobal = folderChoice == 1 ? 1 : 0;
    group.isCern = mapFormat == 0 ? 1 : 0;
    group.imageFolder = folder;
    prefs_.images = group;
    prefs_.SaveImages(group);
}

void cPrefImages::UseDefaults() {
    platform::Dialog& d = PageDialog();
    d.SetItemChecked(kPrefSameFolderRadio, true);
    d.SetItemChecked(kPrefImageFolderRadio, false);
    d.SetItemText(kPrefImageFolderItem, GetDefaultImageFolder());
    d.SetItemChecked(kPrefMapCernItem, false);
    d.SetItemChecked(kPrefMapNcsaItem, true);
}

ResultCode cPrefImages::ChooseFolder(const std::string& chosen) {
    // A longer folder would be cut by the store into another folder.
    if (chosen.size() > kImageFolderLimit) return kParamErr;
    PageDialog().SetItemText(kPrefImageFolderItem, chosen);
    return kNoErr;
}

void cPrefImages::OnPageClick(std::int32_t id) {
    if (id == kPrefSameFolderRadio || id == kPrefImageFolderRadio) {
        EnableBrowse();
        return;
    }
    if (id != kPrefImageBrowseItem) return;
    std::string chosen;
    // Any result but 1 leaves the field alone, without a message.
    if (platform::ChooseFolder(std::string(), chosen) != 1) return;
    // The chooser's path is UTF-8 while the page works in Windows-1252. Converting first makes the
    // length test count the bytes that are stored: an accented e takes two bytes before and one
    // after.
    const ResultCode result = ChooseFolder(platform::Cp1252FromUtf8(chosen));
    if (result != kNoErr) ReportError(result);
}

// ---------------------------------------------------------------- Folder mappings

cPrefMappings::cPrefMappings(cPreferences& prefs)
    : cPrefPage(kPrefMappingsPage, "Folder mappings", prefs), grid_(kMappingsLinesPerRow) {
    // Out of memory leaves the pairs copied so far, all the page can show.
    static_cast<void>(prefs.mappings.CopyTo(mappings));
    grid_.SetTitles(platform::StringOr(kRemoteTitleString, "Remote"), platform::StringOr(kLocalTitleString, "Local"),
                    kMappingsStripHeight);
    // The grid reports the focus of its edits to this page, which is how OnKVNotice learns when
    // the folder button applies.
    grid_.SetOwner(this);
}

void cPrefMappings::Exchange(bool out) {
    if (!PageDialog().HasWindow()) return;
    // Asked before the exchange call, after which the grid can have its window. It marks the first
    // showing, when no edit has had the focus yet and the folder button starts disabled.
    const bool first = !grid_.HasWindow();
    DDX_KVListCtrl(*this, kPrefMappingsGridItem, grid_);
    if (out) {
        // Pairs without a remote folder are dropped here.
        if (cAttrList* pairs = grid_.GetPairs()) {
            static_cast<void>(pairs->CopyTo(mappings));  // out of memory keeps the last copy's pairs
            delete pairs;
        }
        return;
    }
    if (first) EnableItem(kPrefLocalFolderItem, false);
    grid_.SetPairs(&mappings);
}

// The folder button is enabled while an edit of column 1, the local folder, has the focus. When
// the focus moves on it is disabled, except when it moves to the button itself: otherwise pressing
// the button would disable it before its click arrived.
void cPrefMappings::OnKVNotice(int message, int column, const platform::GridFocusPeer& other) {
    if (message == kKVEditGotFocus) {
        if (column == 1) EnableItem(kPrefLocalFolderItem, true);
        return;
    }
    const bool toButton =
        other.kind == platform::GridFocusPeer::Kind::DialogItem && other.id == kPrefLocalFolderItem;
    if (!toButton) EnableItem(kPrefLocalFolderItem, false);
}

void cPrefMappings::OnPageClick(std::int32_t id) {
    if (id != kPrefLocalFolderItem) return;
    std::string chosen;
    if (platform::ChooseFolder(std::string(), chosen) != 1) return;
    grid_.ReplaceCurrentEditText(platform::Cp1252FromUtf8(chosen));
}

// Works on the pairs that Exchange(true) left in mappings, never on the grid, so it must run after
// the page has been read.
void cPrefMappings::OnPageOK() {
    // A line end typed into a two-line edit would split the profile's
    // line: neither folder keeps one.
    cAttrList entered;
    for (std::int32_t i = 0; i < mappings.Count(); ++i) {
        const char* remote = nullptr;
        const char* local = nullptr;
        if (!mappings.Get(i, &remote, &local)) continue;
        // Drops CR and LF and joins what is around them: "/a", a line end and "b" become "/ab". A
        // null text becomes an empty one.
        auto clean = [](const char* text) {
            std::string out;
            for (const char* c = text; c && *c; ++c)
                if (*c != '\r' && *c != '\n') out += *c;
            return out;
        };
        const std::string r = clean(remote), l = clean(local);
        if (entered.Add(r.data(), l.data(), static_cast<std::int32_t>(r.size()), static_cast<std::int32_t>(l.size())) !=
            kNoErr)
            return;  // out of memory: the store stays as it was
    }
    cAttrList applied;
    // What goes to the store is the list ApplySiteMappings gives back, not the one typed in. If it
    // fails, prefs_.mappings is not replaced and nothing is saved.
    if (ApplySiteMappings(entered, &applied) != kNoErr) return;
    if (applied.CopyTo(prefs_.mappings) != kNoErr) return;
    prefs_.SaveMappings(prefs_.mappings);
}

void cPrefMappings::UseDefaults() {
    // The grid gets no pairs, but mappings keeps its own, so Revert can show them again until the
    // page is left.
    if (grid_.HasWindow()) grid_.SetPairs(nullptr);
}

// ---------------------------------------------------------------- Network

cPrefNetwork::cPrefNetwork(cPreferences& prefs) : cPrefPage(kPrefNetworkPage, "Network", prefs) {
    // The password comes from the keyring here, once, and goes back there.
    const cPreferences::Network& group = prefs.GetNetwork();
    host = FieldText(group.host);
    user = FieldText(group.user);
    password = FieldText(group.password);
    folder = FieldText(group.folder);
}

void cPrefNetwork::Exchange(bool out) {
    platform::Dialog& d = PageDialog();
    if (!d.HasWindow()) return;
    // Exchange uses this table for both directions; the limits below are listed separately, so an
    // added edit needs a line in each.
    const std::pair<std::int32_t, std::string*> edits[] = {{kPrefFtpHostItem, &host},
                                                           {kPrefFtpUserItem, &user},
                                                           {kPrefFtpPasswordItem, &password},
                                                           {kPrefFtpFolderItem, &folder}};
    if (out) {
        for (const auto& [id, field] : edits) *field = d.ItemText(id);
        return;
    }
    d.SetItemLimit(kPrefFtpHostItem, static_cast<int>(sizeof(cPreferences::Network::host) - 1));
    d.SetItemLimit(kPrefFtpUserItem, static_cast<int>(sizeof(cPreferences::Network::user) - 1));
    d.SetItemLimit(kPrefFtpPasswordItem, static_cast<int>(sizeof(cPreferences::Network::password) - 1));
    d.SetItemLimit(kPrefFtpFolderItem, static_cast<int>(sizeof(cPreferences::Network::folder) - 1));
    for (const auto& [id, field] : edits) d.SetItemText(id, *field);
}

void cPrefNetwork::OnPageOK() {
    // This group is fetched and replaced through GetNetwork and SetNetwork, where other pages
    // assign to a member of prefs_ directly. SetNetwork updates the settings in use, SaveNetwork
    // is the separate step that saves them.
    cPreferences::Network group = prefs_.GetNetwork();
    SetField(group.host, host);
    SetField(group.user, user);
    SetField(group.password, password);
    SetField(group.folder, folder);
    prefs_.SetNetwork(group);
    prefs_.SaveNetwork(group);
}

void cPrefNetwork::UseDefaults() {
    platform::Dialog& d = PageDialog();
    // The default is four empty edits; after OK, SetField turns them into fields filled with
    // zeros.
    for (std::int32_t id : {kPrefFtpHostItem, kPrefFtpUserItem, kPrefFtpPasswordItem, kPrefFtpFolderItem})
        d.SetItemText(id, std::string());
}

// ---------------------------------------------------------------- Syntax Color

cPrefColor::cPrefColor(cPreferences& prefs) : cPrefPage(kPrefColorPage, "Syntax Color", prefs) {
    std::copy(std::begin(prefs.syntaxColors.colors), std::end(prefs.syntaxColors.colors), colors.begin());
}

void cPrefColor::Exchange(bool out) {
    if (!PageDialog().HasWindow()) return;
    for (int i = 0; i < cPreferences::kSyntaxColorCount; ++i) {
        // The colour items' ids must be consecutive and in the order of the array: colour 2
        // belongs to item kPrefPlainColorItem + 2.
        const auto id = static_cast<std::uint32_t>(kPrefPlainColorItem + i);
        cRgbColor& color = colors[static_cast<std::size_t>(i)];
        if (out) {
            bool specific = false;
            GetItemColor(id, color, specific);
            // The default choice is the "no colour" value itself.
            if (!specific) color = kUnsetColor;
        } else {
            // An unset colour is shown as the default choice and is read back as kUnsetColor, so
            // it survives being shown and left unchanged.
            SetItemColor(id, color, !color.IsUnset());
        }
    }
}

void cPrefColor::OnPageOK() {
    cPreferences::SyntaxColors group = prefs_.syntaxColors;
    std::copy(colors.begin(), colors.end(), std::begin(group.colors));
    // One call takes the place of the assignment and the save that other pages do separately.
    prefs_.ApplySyntaxColors(group);
}

void cPrefColor::UseDefaults() {
    cPreferences::SyntaxColors defaults;
    cPreferences::SetSyntaxColorDefaults(defaults);
    for (int i = 0; i < cPreferences::kSyntaxColorCount; ++i)
        SetItemColor(static_cast<std::uint32_t>(kPrefPlainColorItem + i), defaults.colors[i], true);
}

// ---------------------------------------------------------------- cPrefDlg

namespace {

// The order here is the order of the pages in the sheet: titles, template ids and the index given
// to Page all follow it.
std::vector<std::unique_ptr<cPrefPage>> MakePages(cPreferences& prefs) {
    std::vector<std::unique_ptr<cPrefPage>> pages;
    pages.push_back(std::make_unique<cPrefGeneral>(prefs));
    pages.push_back(std::make_unique<cPrefCodeGen>(prefs));
    pages.push_back(std::make_unique<cPrefImages>(prefs));
    pages.push_back(std::make_unique<cPrefMappings>(prefs));
    pages.push_back(std::make_unique<cPrefNetwork>(prefs));
    pages.push_back(std::make_unique<cPrefColor>(prefs));
    return pages;
}

}  // namespace

std::vector<std::string> cPrefDlg::Titles(const std::vector<std::unique_ptr<cPrefPage>>& pages) {
    std::vector<std::string> titles;
    for (const auto& page : pages) titles.push_back(page->Title());
    return titles;
}

// pages_ has to be declared before sheet_, because members are initialised in declaration order
// and the sheet's titles are read from the pages.
cPrefDlg::cPrefDlg(cPreferences& prefs)
    : pages_(MakePages(prefs)), sheet_(platform::StringOr(kPreferencesCaption, "Preferences"), Titles(pages_), *this) {
    std::vector<std::uint32_t> ids;
    for (const auto& page : pages_) ids.push_back(page->TemplateId());
    sheet_.SetPageIds(std::move(ids));
}

// After Run the windows are already gone and these calls repeat its clean-up; they matter for a
// dialog that is destroyed without having run.
cPrefDlg::~cPrefDlg() {
    // The pages' windows sit in the sheet's.
    for (auto& page : pages_) page->DestroyWindow();
    sheet_.Destroy();
}

void cPrefDlg::OnSheetPageChange(platform::PropertySheet& sheet, int from, int to) {
    // The page being left is read first, so its members are current before another is shown. An
    // index out of range, such as -1 for no page, is passed over.
    if (from >= 0 && from < PageCount() && Page(from).HasWindow()) Page(from).Exchange(true);
    if (to < 0 || to >= PageCount()) return;
    cPrefPage& page = Page(to);
    // Marks the page for OnSheetOk. A page without a window is placed now and filled by its
    // OnInitDialog; one that has a window is filled again from its members.
    page.MarkOpened();
    if (!page.HasWindow()) sheet.PlacePage(to, page.PageDialog());
    else page.Exchange(false);
}

bool cPrefDlg::OnSheetOk(platform::PropertySheet& sheet) {
    const int current = sheet.CurrentPage();
    // Pages left earlier were read at that time, so only the current one can hold unread edits.
    // This has to come before the loop, which stores the members.
    if (current >= 0 && current < PageCount() && Page(current).HasWindow()) Page(current).Exchange(true);
    // Pages never opened still hold what was loaded and are not saved: if only General and Folder
    // mappings were visited, those two groups alone are written.
    for (auto& page : pages_)
        if (page->Opened()) page->OnPageOK();
    return true;
}

int cPrefDlg::Run() {
    const int result = sheet_.RunModal();
    // Done after the modal run has returned; the page objects themselves live on with pages_.
    for (auto& page : pages_) page->DestroyWindow();
    sheet_.Destroy();
    return result;
}

void RunPreferencesSheet() {
    cPreferences* prefs = GetAppPreferences();
    if (!prefs) return;
    cPrefDlg sheet(*prefs);
    // The result is not needed: on OK the pages have stored their values before RunModal returns,
    // and on Cancel there is nothing to do.
    static_cast<void>(sheet.Run());
}
