/*
 * Keeps each group of settings as a record in memory and moves it to and from the profile, with
 * the password going to the keyring instead. Loading reads one key at a time with a default for
 * each, while saving runs through Write functions that send the same keys either to the profile or
 * to a list of dump lines. The password is fetched late: passwordRead_ tells whether network_
 * holds it yet, and storedPassword_ what the keyring is known to hold. Loading or saving mappings
 * also rebuilds the derived list that GetSiteMappings hands out.
 */
#include "app/preferences.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/profile.h"
#include "platform/secret_store.h"
#include "platform/string_table.h"
#include "platform/text_codec.h"
#include "platform/user_folders.h"
#include "platform/user_notice.h"
#include "toolbox/pstring.h"
#include "toolbox/site_mappings.h"

namespace {

constexpr const char* kImages = "Images";
constexpr const char* kOutput = "Output";
constexpr const char* kMisc = "Miscellaneous";
constexpr const char* kSyntax = "Syntax color";
constexpr const char* kNetwork = "Network";
constexpr const char* kMappings = "Mappings";
constexpr const char* kPasswordSecret = "Network/Password";

constexpr int kImageFolderString = 20005;
constexpr int kPasswordReadFailed = 22100;
constexpr int kPasswordWriteFailed = 22101;

constexpr int kDefaultVersion = 3;

// At most size - 1 bytes of the text into a length-prefixed buffer.
template <std::size_t N>
void Assign(unsigned char (&field)[N], const std::string& text) {
    // The count must fit the single length byte, which the largest fields (256 bytes, so 255 of
    // text) just reach. The ten-byte extension field takes at most nine.
    PStringAssignBytes(field, text.data(),
                       static_cast<std::int32_t>(std::min(text.size(), N - 1)));
}

// Copies the count byte and the text it counts, so "htm" moves four bytes. The target must have
// room for the longest text the source field can hold plus one.
void CopyP(unsigned char* out, const unsigned char* in) {
    std::memcpy(out, in, static_cast<std::size_t>(in[0]) + 1);
}

// The lookup's result is ignored: the box is shown even if no text was found.
void ShowStop(int stringId) {
    std::string text;
    platform::LookupString(stringId, text);
    platform::CurrentUserNotice().Show(platform::Notice{platform::NoticeIcon::Stop, text});
}

// Converted because the text fields and profile values are kept in Windows-1252.
std::string LoginName() { return platform::Cp1252FromUtf8(platform::LoginName()); }

// Mapping keys are decimal indexes as Count numbers them: "0", "1", ...
bool IndexOfKey(const std::string& key, int& index) {
    // Nine digits at most keep the value within an int (999999999), and refusing a leading zero
    // leaves one spelling for each index, so "07" is not taken for 7.
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return false;
    index = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        // "42" gives 4, then 4 * 10 + 2 = 42. A bad character further on leaves a partial value in
        // index, so callers must test the result first.
        index = index * 10 + (c - '0');
    }
    return true;
}

}  // namespace

std::string GetDefaultImageFolder() {
    std::string format;
    // Without the string the folder is still usable: "Images" inside the program's data folder.
    if (!platform::LookupString(kImageFolderString, format)) format = "%1Images";
    const std::string folder = platform::Cp1252FromUtf8(platform::DataHome() + "/quillet/");
    const std::size_t at = format.find("%1");
    // Only the first "%1" is replaced, and a string without one is returned unchanged as the whole
    // path.
    if (at != std::string::npos) format.replace(at, 2, folder);
    return format;
}

// Loading does not make this the installed store; that is left to the caller.
cPreferences::cPreferences(platform::Profile& profile, platform::SecretStore& secrets)
    : profile_(profile), secrets_(secrets) {
    LoadAll();
}

cPreferences::~cPreferences() {
    // Another store may be the installed one, and destroying this one must not take that away.
    if (GetPreferences() == this) InstallPreferences(nullptr);
}

void cPreferences::LoadAll() {
    LoadImages(images);
    LoadOutput(output);
    LoadMisc(misc);
    LoadSyntaxColors(syntaxColors);
    LoadNetworkKeys(network_);
    // Together with the emptied buffer from LoadNetworkKeys, this makes the next request for the
    // password go to the keyring again. Anything SetNetwork put in memory without saving is lost
    // here.
    passwordRead_ = false;
    storedPassword_.reset();
    LoadMappings(mappings);
}

// --- Loading --------------------------------------------------------------

void cPreferences::LoadImages(Images& group) {
    group.imageFolder = profile_.GetString(kImages, "Image folder", GetDefaultImageFolder());
    group.version = static_cast<std::int16_t>(profile_.GetInt(kImages, "Version", kDefaultVersion));
    group.isGlobal = static_cast<std::uint8_t>(profile_.GetInt(kImages, "Is global", 0));
    group.isCern = static_cast<std::uint8_t>(profile_.GetInt(kImages, "Is CERN", 0));
    // A relative folder would be made wherever the program happens to run.
    // Failing to make it is no error: the path is used all the same.
    if (!group.imageFolder.empty() && group.imageFolder[0] == '/')
        platform::MakeFolders(platform::Utf8FromCp1252(group.imageFolder), 0777);
}

// The defaults given here repeat those of SetOutputDefaults and the record's initializers, so a
// change to one has to be made in the others as well.
void cPreferences::LoadOutput(Output& group) {
    group.version = static_cast<std::int16_t>(profile_.GetInt(kOutput, "Version", kDefaultVersion));
    group.genAppName = static_cast<std::uint8_t>(profile_.GetInt(kOutput, "Gen app name", 1));
    group.genAuthor = static_cast<std::uint8_t>(profile_.GetInt(kOutput, "Gen author", 0));
    group.genTime = static_cast<std::uint8_t>(profile_.GetInt(kOutput, "Gen time", 0));
    group.lineSep = static_cast<std::int8_t>(profile_.GetInt(kOutput, "Line sep", kLineSepCRLF));
    group.cr = static_cast<std::uint8_t>(profile_.GetInt(kOutput, "CR", 0));
    Assign(group.ext, profile_.GetString(kOutput, "Ext", "htm"));
    Assign(group.author, profile_.GetString(kOutput, "Author", LoginName()));
}

void cPreferences::LoadMisc(Misc& group) {
    group.version = static_cast<std::int16_t>(profile_.GetInt(kMisc, "Version", kDefaultVersion));
    group.visibleAnchor = static_cast<std::uint8_t>(profile_.GetInt(kMisc, "Visible anchor", 1));
    group.padCells = static_cast<std::uint8_t>(profile_.GetInt(kMisc, "Pad cells", 1));
    group.previewJava = static_cast<std::uint8_t>(profile_.GetInt(kMisc, "Preview java", 1));
    group.fullSiteWindow = static_cast<std::uint8_t>(profile_.GetInt(kMisc, "Full site window", 1));
}

void cPreferences::LoadSyntaxColors(SyntaxColors& group) {
    // Each colour has its own default, so a profile with only some of the keys still gets a full
    // set.
    SyntaxColors defaults;
    SetSyntaxColorDefaults(defaults);
    group.version = static_cast<std::int16_t>(profile_.GetInt(kSyntax, "Version", kDefaultVersion));
    for (int i = 0; i < kSyntaxColorCount; ++i) {
        const std::string key = "Color" + std::to_string(i);
        const auto value = static_cast<ColorRef>(
            profile_.GetInt(kSyntax, key, static_cast<int>(defaults.colors[i].ToColorRef())));
        // The lowest byte is the first component. A stored 16711680 (0xFF0000) gives 0, 0 and 255,
        // the default of colour 1; bits above the low 24 are dropped.
        group.colors[i] = cRgbColor::From8(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    }
}

void cPreferences::LoadNetworkKeys(Network& group) {
    group.version = static_cast<std::int16_t>(profile_.GetInt(kNetwork, "Version", kDefaultVersion));
    Assign(group.host, profile_.GetString(kNetwork, "Host", ""));
    Assign(group.user, profile_.GetString(kNetwork, "User", ""));
    Assign(group.folder, profile_.GetString(kNetwork, "Folder", ""));
    // A zero count byte makes the text empty. The keyring is not asked here, which keeps start-up
    // free of it.
    group.password[0] = 0;
}

// Host, user and folder come fresh from the profile, but the password is the one in network_. One
// set through SetNetwork is therefore returned even before it has been saved.
void cPreferences::LoadNetwork(Network& group) {
    LoadNetworkKeys(group);
    ReadPassword();
    CopyP(group.password, network_.password);
}

void cPreferences::ReadPassword() const {
    if (passwordRead_) return;
    // Set before the outcome is known, so a keyring that fails is asked once and reported once,
    // until LoadAll clears the flag.
    passwordRead_ = true;
    std::string password;
    const platform::SecretResult result = secrets_.Read(kPasswordSecret, password);
    switch (result) {
    case platform::SecretResult::Ok: storedPassword_ = password; break;
    // A missing entry is a known state, unlike a failure: saving an empty password afterwards
    // needs no call to the keyring.
    case platform::SecretResult::NotFound: storedPassword_ = std::string(); break;
    // No message here, and storedPassword_ stays as it was, so a later save still tries to write.
    case platform::SecretResult::NoKeyring: break;
    case platform::SecretResult::Failed: ShowStop(kPasswordReadFailed); break;
    }
    Assign(network_.password, result == platform::SecretResult::Ok ? password : std::string());
}

void cPreferences::LoadMappings(cAttrList& list) {
    list.Clear();
    const int count = profile_.GetInt(kMappings, "Count", 0);
    // A huge Count in a damaged profile must not make start-up walk billions
    // of missing keys: nothing lies past the highest index present.
    int end = 0;
    for (const std::string& key : profile_.Keys(kMappings)) {
        int index;
        // The "Count" key lies in the same section and drops out here because it is not a number.
        if (IndexOfKey(key, index) && index >= end) end = index + 1;
    }
    // With Count 5 and keys 0, 1 and 7, end goes from 8 to 5, and indexes 2 to 4 are read as empty
    // and skipped. A negative Count reads nothing.
    end = std::min(end, std::max(count, 0));
    for (int i = 0; i < end; ++i) {
        const std::string entry = profile_.GetString(kMappings, std::to_string(i), "");
        const std::size_t bar = entry.find('|');
        // Both halves must have text. "pub|/srv/web" has its bar at 3 and splits into 3 and 8
        // bytes; any further bar stays in the local half. Skipped entries leave no gap, so later
        // pairs move down in the list.
        if (bar == std::string::npos || bar == 0 || bar + 1 == entry.size()) continue;
        // Out of memory leaves the pairs read so far, as below.
        static_cast<void>(list.Add(entry.data(), entry.data() + bar + 1,
                                   static_cast<std::int32_t>(bar),
                                   static_cast<std::int32_t>(entry.size() - bar - 1)));
    }
    // The derived list follows whichever list was loaded last, even when that is a caller's copy
    // and not the mappings member.
    RebuildSiteMappings(list);
}

// --- Saving ---------------------------------------------------------------

namespace {

// Where the keys of a group go, in the order the profile holds them: the
// profile itself, or the lines of the preferences dump, which must show
// exactly what would be written.
class KeySink {
public:
    virtual ~KeySink() = default;
    virtual void Int(const char* section, const std::string& key, int value) = 0;
    virtual void String(const char* section, const std::string& key, const std::string& value) = 0;
    // Any nonzero value is written as 1, so a flag read as 5 goes back as 1.
    void Bool(const char* section, const char* key, std::uint8_t value) { Int(section, key, value ? 1 : 0); }
};

// Changes the profile object only; nothing here or in the Save methods flushes it to disk.
class ProfileSink : public KeySink {
public:
    explicit ProfileSink(platform::Profile& profile) : profile_(profile) {}
    void Int(const char* section, const std::string& key, int value) override {
        profile_.WriteInt(section, key, value);
    }
    void String(const char* section, const std::string& key, const std::string& value) override {
        profile_.WriteString(section, key, value);
    }

private:
    platform::Profile& profile_;
};

class DumpSink : public KeySink {
public:
    void Int(const char* section, const std::string& key, int value) override {
        // Numbers take the same path as text, so the line format is set in one place.
        String(section, key, std::to_string(value));
    }
    void String(const char* section, const std::string& key, const std::string& value) override {
        // An extension of "htm" becomes "Output/Ext=htm".
        lines.push_back(std::string(section) + "/" + key + "=" + value);
    }
    std::vector<std::string> lines;
};

// The order of the calls in this and the other Write functions is the order of both the saved keys
// and the dump.
void WriteImages(const cPreferences::Images& group, KeySink& out) {
    out.String(kImages, "Image folder", group.imageFolder);
    out.Int(kImages, "Version", group.version);
    out.Bool(kImages, "Is global", group.isGlobal);
    out.Bool(kImages, "Is CERN", group.isCern);
}

void WriteOutput(const cPreferences::Output& group, KeySink& out) {
    out.Int(kOutput, "Version", group.version);
    out.Bool(kOutput, "Gen app name", group.genAppName);
    out.Bool(kOutput, "Gen author", group.genAuthor);
    out.Bool(kOutput, "Gen time", group.genTime);
    // This and "CR" go out as numbers, because Bool would reduce them to 0 or 1.
    out.Int(kOutput, "Line sep", group.lineSep);
    out.Int(kOutput, "CR", group.cr);
    out.String(kOutput, "Ext", PStringText(group.ext));
    out.String(kOutput, "Author", PStringText(group.author));
}

void WriteMisc(const cPreferences::Misc& group, KeySink& out) {
    out.Int(kMisc, "Version", group.version);
    out.Bool(kMisc, "Visible anchor", group.visibleAnchor);
    out.Bool(kMisc, "Pad cells", group.padCells);
    out.Bool(kMisc, "Preview java", group.previewJava);
    out.Bool(kMisc, "Full site window", group.fullSiteWindow);
}

void WriteSyntaxColors(const cPreferences::SyntaxColors& group, KeySink& out) {
    out.Int(kSyntax, "Version", group.version);
    // ToColorRef packs the components the way LoadSyntaxColors takes them apart, so the keys and
    // the packing must stay in step with it.
    for (int i = 0; i < cPreferences::kSyntaxColorCount; ++i)
        out.Int(kSyntax, "Color" + std::to_string(i), static_cast<int>(group.colors[i].ToColorRef()));
}

// The keys of the profile; the password is the keyring's.
void WriteNetworkKeys(const cPreferences::Network& group, KeySink& out) {
    out.Int(kNetwork, "Version", group.version);
    out.String(kNetwork, "Host", PStringText(group.host));
    out.String(kNetwork, "User", PStringText(group.user));
    out.String(kNetwork, "Folder", PStringText(group.folder));
}

void WriteMappings(const cAttrList& list, KeySink& out) {
    // Count is the number of pairs, and the keys then run from 0 to Count - 1, the form
    // LoadMappings expects.
    out.Int(kMappings, "Count", list.Count());
    for (std::int32_t i = 0; i < list.Count(); ++i) {
        const char* remote = nullptr;
        const char* local = nullptr;
        list.Get(i, &remote, &local);
        // A null half is written as empty text, since a std::string cannot be built from a null
        // pointer.
        out.String(kMappings, std::to_string(i), std::string(remote ? remote : "") + "|" + (local ? local : ""));
    }
}

}  // namespace

// Writes the record it is given and leaves the store's own images alone; a caller that wants both
// must assign the member too. The next three Save methods work the same way.
void cPreferences::SaveImages(const Images& group) {
    ProfileSink out(profile_);
    WriteImages(group, out);
}

void cPreferences::SaveOutput(const Output& group) {
    ProfileSink out(profile_);
    WriteOutput(group, out);
}

void cPreferences::SaveMisc(const Misc& group) {
    ProfileSink out(profile_);
    WriteMisc(group, out);
}

void cPreferences::SaveSyntaxColors(const SyntaxColors& group) {
    ProfileSink out(profile_);
    WriteSyntaxColors(group, out);
}

void cPreferences::SaveNetwork(const Network& group) {
    ProfileSink out(profile_);
    WriteNetworkKeys(group, out);
    // Left by an older version that kept the password in the profile.
    profile_.DeleteKey(kNetwork, "Password");

    const std::string password = PStringText(group.password);
    // With storedPassword_ unset the comparison is skipped and the keyring is always called, since
    // what it holds is not known.
    if (storedPassword_ && *storedPassword_ == password) return;
    const platform::SecretResult result =
        password.empty() ? secrets_.Remove(kPasswordSecret) : secrets_.Write(kPasswordSecret, password);
    switch (result) {
    case platform::SecretResult::Ok:
    // NotFound counts as success: removing an entry that is not there leaves the keyring as
    // wanted.
    case platform::SecretResult::NotFound: storedPassword_ = password; break;
    case platform::SecretResult::NoKeyring: break;
    case platform::SecretResult::Failed:
        // After a failure the keyring's content is unknown, and forgetting it makes the next save
        // try again even with the same password.
        storedPassword_.reset();
        ShowStop(kPasswordWriteFailed);
        break;
    }
}

void cPreferences::SaveMappings(const cAttrList& list) {
    ProfileSink out(profile_);
    WriteMappings(list, out);
    // Only the stale keys that are there: a huge stored Count is no reason
    // to walk every index below it.
    for (const std::string& key : profile_.Keys(kMappings)) {
        int index;
        // Going from five pairs to three removes keys "3" and "4". "Count" is not an index and
        // stays.
        if (IndexOfKey(key, index) && index >= list.Count()) profile_.DeleteKey(kMappings, key);
    }
    RebuildSiteMappings(list);
}

void cPreferences::RebuildSiteMappings(const cAttrList& entered) {
    // Pairs made from the earlier list must not outlive it.
    siteMappings_.Clear();
    // Out of memory leaves the pairs made so far, which is all the links can use.
    static_cast<void>(ApplySiteMappings(entered, &siteMappings_));
}

// --- Defaults -------------------------------------------------------------

void cPreferences::SetImageDefaults(Images& group) {
    group = Images{};
    // The record's initializers cannot supply this, as it depends on the user's data folder.
    // Unlike LoadImages, this does not create the folder.
    group.imageFolder = GetDefaultImageFolder();
}

void cPreferences::SetOutputDefaults(Output& group) {
    group = Output{};
    Assign(group.ext, std::string("htm"));
    Assign(group.author, LoginName());
}

void cPreferences::SetMiscDefaults(Misc& group) { group = Misc{}; }

// Also the source of the fallbacks in LoadSyntaxColors. A larger kSyntaxColorCount needs a further
// line here.
void cPreferences::SetSyntaxColorDefaults(SyntaxColors& group) {
    group.version = kDefaultVersion;
    group.colors[0] = cRgbColor::From8(0, 0, 0);
    group.colors[1] = cRgbColor::From8(0, 0, 255);
    group.colors[2] = cRgbColor::From8(255, 0, 0);
    group.colors[3] = cRgbColor::From8(102, 0, 102);
    group.colors[4] = cRgbColor::From8(0, 136, 0);
}

void cPreferences::SetNetworkDefaults(Network& group) { group = Network{}; }

void cPreferences::ApplySyntaxColors(SyntaxColors group) {
    SaveSyntaxColors(group);
    syntaxColors = group;
    // The styles get their colours before the repaint, so the windows are drawn with the new ones.
    // The pointer is to the store's member, not to the parameter, which is gone after the return.
    if (sourceStyleColorsHook) sourceStyleColorsHook(syntaxColors.colors);
    if (invalidateWindowsHook) invalidateWindowsHook(2);
}

// --- Network --------------------------------------------------------------

const cPreferences::Network& cPreferences::GetNetwork() const {
    // Though const, this may ask the keyring and show a message. The returned reference is to the
    // live member, so a later SetNetwork shows through it.
    ReadPassword();
    return network_;
}

void cPreferences::SetNetwork(const Network& group) {
    network_ = group;
    // Without this the next GetNetwork could overwrite the password just set with the keyring's.
    // storedPassword_ is left alone, so SaveNetwork can still tell whether the password changed.
    passwordRead_ = true;
}

// --- Reading --------------------------------------------------------------

void cPreferences::GetDefaultExtension(unsigned char* extension) const { CopyP(extension, output.ext); }

// The buffer needs 64 bytes, the size of the field; GetDefaultExtension needs ten in the same way.
void cPreferences::GetAuthor(unsigned char* author) const { CopyP(author, output.author); }

// The folder is kept as a std::string of any length, and is cut here to what one count byte can
// express.
void cPreferences::GetImageFolder(unsigned char* folder) const {
    PStringAssignBytes(folder, images.imageFolder.data(),
                       static_cast<std::int32_t>(std::min<std::size_t>(images.imageFolder.size(), 255)));
}

// Null stands for no mappings, so callers must test for it. Otherwise the pointer is to a member
// whose contents change at the next load or save of mappings.
const cAttrList* cPreferences::GetSiteMappings() const {
    return siteMappings_.Count() > 0 ? &siteMappings_ : nullptr;
}

std::vector<std::string> cPreferences::DumpLines() const {
    DumpSink out;
    WriteImages(images, out);
    WriteOutput(output, out);
    WriteMisc(misc, out);
    WriteSyntaxColors(syntaxColors, out);
    // Fetches the password if need be, so a dump can be what first asks the keyring.
    const Network& network = GetNetwork();
    WriteNetworkKeys(network, out);
    out.String(kNetwork, "Password", network.password[0] ? "set" : "empty");
    WriteMappings(mappings, out);
    // The lines are a member of a local object, which a plain return would copy.
    return std::move(out.lines);
}
