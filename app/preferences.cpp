#include "app/preferences.h"

#include <algorithm>
#include <cstring>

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
    PStringAssignBytes(field, text.data(),
                       static_cast<std::int32_t>(std::min(text.size(), N - 1)));
}

void CopyP(unsigned char* out, const unsigned char* in) {
    std::memcpy(out, in, static_cast<std::size_t>(in[0]) + 1);
}

void ShowStop(int stringId) {
    std::string text;
    platform::LookupString(stringId, text);
    platform::CurrentUserNotice().Show(platform::Notice{platform::NoticeIcon::Stop, text});
}

std::string LoginName() { return platform::Cp1252FromUtf8(platform::LoginName()); }

// Mapping keys are decimal indexes as Count numbers them: "0", "1", ...
bool IndexOfKey(const std::string& key, int& index) {
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return false;
    index = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return false;
        index = index * 10 + (c - '0');
    }
    return true;
}

std::string Bool01(std::uint8_t value) { return value ? "1" : "0"; }

}  // namespace

std::string GetDefaultImageFolder() {
    std::string format;
    if (!platform::LookupString(kImageFolderString, format)) format = "%1Images";
    const std::string folder = platform::Cp1252FromUtf8(platform::DataHome() + "/quillet/");
    const std::size_t at = format.find("%1");
    if (at != std::string::npos) format.replace(at, 2, folder);
    return format;
}

cPreferences::cPreferences(platform::Profile& profile, platform::SecretStore& secrets)
    : profile_(profile), secrets_(secrets) {
    LoadAll();
}

cPreferences::~cPreferences() {
    if (GetPreferences() == this) InstallPreferences(nullptr);
}

void cPreferences::LoadAll() {
    LoadImages(images);
    LoadOutput(output);
    LoadMisc(misc);
    LoadSyntaxColors(syntaxColors);
    LoadNetworkKeys(network_);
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
    SyntaxColors defaults;
    SetSyntaxColorDefaults(defaults);
    group.version = static_cast<std::int16_t>(profile_.GetInt(kSyntax, "Version", kDefaultVersion));
    for (int i = 0; i < kSyntaxColorCount; ++i) {
        const std::string key = "Color" + std::to_string(i);
        const auto value = static_cast<ColorRef>(
            profile_.GetInt(kSyntax, key, static_cast<int>(defaults.colors[i].ToColorRef())));
        group.colors[i] = cRgbColor::From8(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    }
}

void cPreferences::LoadNetworkKeys(Network& group) {
    group.version = static_cast<std::int16_t>(profile_.GetInt(kNetwork, "Version", kDefaultVersion));
    Assign(group.host, profile_.GetString(kNetwork, "Host", ""));
    Assign(group.user, profile_.GetString(kNetwork, "User", ""));
    Assign(group.folder, profile_.GetString(kNetwork, "Folder", ""));
    group.password[0] = 0;
}

void cPreferences::LoadNetwork(Network& group) {
    LoadNetworkKeys(group);
    ReadPassword();
    CopyP(group.password, network_.password);
}

void cPreferences::ReadPassword() const {
    if (passwordRead_) return;
    passwordRead_ = true;
    std::string password;
    const platform::SecretResult result = secrets_.Read(kPasswordSecret, password);
    switch (result) {
    case platform::SecretResult::Ok: storedPassword_ = password; break;
    case platform::SecretResult::NotFound: storedPassword_ = std::string(); break;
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
        if (IndexOfKey(key, index) && index >= end) end = index + 1;
    }
    end = std::min(end, std::max(count, 0));
    for (int i = 0; i < end; ++i) {
        const std::string entry = profile_.GetString(kMappings, std::to_string(i), "");
        const std::size_t bar = entry.find('|');
        if (bar == std::string::npos || bar == 0 || bar + 1 == entry.size()) continue;
        list.Add(entry.data(), entry.data() + bar + 1, static_cast<std::int32_t>(bar),
                 static_cast<std::int32_t>(entry.size() - bar - 1));
    }
    RebuildSiteMappings(list);
}

// --- Saving ---------------------------------------------------------------

void cPreferences::SaveImages(const Images& group) {
    profile_.WriteString(kImages, "Image folder", group.imageFolder);
    profile_.WriteInt(kImages, "Version", group.version);
    profile_.WriteInt(kImages, "Is global", group.isGlobal ? 1 : 0);
    profile_.WriteInt(kImages, "Is CERN", group.isCern ? 1 : 0);
}

void cPreferences::SaveOutput(const Output& group) {
    profile_.WriteInt(kOutput, "Version", group.version);
    profile_.WriteInt(kOutput, "Gen app name", group.genAppName ? 1 : 0);
    profile_.WriteInt(kOutput, "Gen author", group.genAuthor ? 1 : 0);
    profile_.WriteInt(kOutput, "Gen time", group.genTime ? 1 : 0);
    profile_.WriteInt(kOutput, "Line sep", group.lineSep);
    profile_.WriteInt(kOutput, "CR", group.cr);
    profile_.WriteString(kOutput, "Ext", PStringText(group.ext));
    profile_.WriteString(kOutput, "Author", PStringText(group.author));
}

void cPreferences::SaveMisc(const Misc& group) {
    profile_.WriteInt(kMisc, "Version", group.version);
    profile_.WriteInt(kMisc, "Visible anchor", group.visibleAnchor ? 1 : 0);
    profile_.WriteInt(kMisc, "Pad cells", group.padCells ? 1 : 0);
    profile_.WriteInt(kMisc, "Preview java", group.previewJava ? 1 : 0);
    profile_.WriteInt(kMisc, "Full site window", group.fullSiteWindow ? 1 : 0);
}

void cPreferences::SaveSyntaxColors(const SyntaxColors& group) {
    profile_.WriteInt(kSyntax, "Version", group.version);
    for (int i = 0; i < kSyntaxColorCount; ++i)
        profile_.WriteInt(kSyntax, "Color" + std::to_string(i),
                          static_cast<int>(group.colors[i].ToColorRef()));
}

void cPreferences::SaveNetwork(const Network& group) {
    profile_.WriteInt(kNetwork, "Version", group.version);
    profile_.WriteString(kNetwork, "Host", PStringText(group.host));
    profile_.WriteString(kNetwork, "User", PStringText(group.user));
    profile_.WriteString(kNetwork, "Folder", PStringText(group.folder));
    // Left by an older version that kept the password in the profile.
    profile_.DeleteKey(kNetwork, "Password");

    const std::string password = PStringText(group.password);
    if (storedPassword_ && *storedPassword_ == password) return;
    const platform::SecretResult result =
        password.empty() ? secrets_.Remove(kPasswordSecret) : secrets_.Write(kPasswordSecret, password);
    switch (result) {
    case platform::SecretResult::Ok:
    case platform::SecretResult::NotFound: storedPassword_ = password; break;
    case platform::SecretResult::NoKeyring: break;
    case platform::SecretResult::Failed:
        storedPassword_.reset();
        ShowStop(kPasswordWriteFailed);
        break;
    }
}

void cPreferences::SaveMappings(const cAttrList& list) {
    const std::int32_t count = list.Count();
    profile_.WriteInt(kMappings, "Count", count);
    for (std::int32_t i = 0; i < count; ++i) {
        const char* remote = nullptr;
        const char* local = nullptr;
        list.Get(i, &remote, &local);
        std::string entry = remote ? remote : "";
        entry += '|';
        if (local) entry += local;
        profile_.WriteString(kMappings, std::to_string(i), entry);
    }
    // Only the stale keys that are there: a huge stored Count is no reason
    // to walk every index below it.
    for (const std::string& key : profile_.Keys(kMappings)) {
        int index;
        if (IndexOfKey(key, index) && index >= count) profile_.DeleteKey(kMappings, key);
    }
    RebuildSiteMappings(list);
}

void cPreferences::RebuildSiteMappings(const cAttrList& entered) {
    siteMappings_.Clear();
    // Out of memory leaves the pairs made so far, which is all the links can use.
    ApplySiteMappings(entered, &siteMappings_);
}

// --- Defaults -------------------------------------------------------------

void cPreferences::SetImageDefaults(Images& group) {
    group = Images{};
    group.imageFolder = GetDefaultImageFolder();
}

void cPreferences::SetOutputDefaults(Output& group) {
    group = Output{};
    Assign(group.ext, std::string("htm"));
    Assign(group.author, LoginName());
}

void cPreferences::SetMiscDefaults(Misc& group) { group = Misc{}; }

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
    if (sourceStyleColorsHook) sourceStyleColorsHook(syntaxColors.colors);
    if (invalidateWindowsHook) invalidateWindowsHook(2);
}

// --- Network --------------------------------------------------------------

const cPreferences::Network& cPreferences::GetNetwork() const {
    ReadPassword();
    return network_;
}

void cPreferences::SetNetwork(const Network& group) {
    network_ = group;
    passwordRead_ = true;
}

// --- Reading --------------------------------------------------------------

void cPreferences::GetDefaultExtension(unsigned char* extension) const { CopyP(extension, output.ext); }

void cPreferences::GetAuthor(unsigned char* author) const { CopyP(author, output.author); }

void cPreferences::GetImageFolder(unsigned char* folder) const {
    PStringAssignBytes(folder, images.imageFolder.data(),
                       static_cast<std::int32_t>(std::min<std::size_t>(images.imageFolder.size(), 255)));
}

const cAttrList* cPreferences::GetSiteMappings() const {
    return siteMappings_.Count() > 0 ? &siteMappings_ : nullptr;
}

std::vector<std::string> cPreferences::DumpLines() const {
    std::vector<std::string> lines;
    auto add = [&lines](const char* section, const std::string& key, const std::string& value) {
        lines.push_back(std::string(section) + "/" + key + "=" + value);
    };
    add(kImages, "Image folder", images.imageFolder);
    add(kImages, "Version", std::to_string(images.version));
    add(kImages, "Is global", Bool01(images.isGlobal));
    add(kImages, "Is CERN", Bool01(images.isCern));

    add(kOutput, "Version", std::to_string(output.version));
    add(kOutput, "Gen app name", Bool01(output.genAppName));
    add(kOutput, "Gen author", Bool01(output.genAuthor));
    add(kOutput, "Gen time", Bool01(output.genTime));
    add(kOutput, "Line sep", std::to_string(output.lineSep));
    add(kOutput, "CR", std::to_string(output.cr));
    add(kOutput, "Ext", PStringText(output.ext));
    add(kOutput, "Author", PStringText(output.author));

    add(kMisc, "Version", std::to_string(misc.version));
    add(kMisc, "Visible anchor", Bool01(misc.visibleAnchor));
    add(kMisc, "Pad cells", Bool01(misc.padCells));
    add(kMisc, "Preview java", Bool01(misc.previewJava));
    add(kMisc, "Full site window", Bool01(misc.fullSiteWindow));

    add(kSyntax, "Version", std::to_string(syntaxColors.version));
    for (int i = 0; i < kSyntaxColorCount; ++i)
        add(kSyntax, "Color" + std::to_string(i),
            std::to_string(static_cast<int>(syntaxColors.colors[i].ToColorRef())));

    const Network& network = GetNetwork();
    add(kNetwork, "Version", std::to_string(network.version));
    add(kNetwork, "Host", PStringText(network.host));
    add(kNetwork, "User", PStringText(network.user));
    add(kNetwork, "Folder", PStringText(network.folder));
    add(kNetwork, "Password", network.password[0] ? "set" : "empty");

    add(kMappings, "Count", std::to_string(mappings.Count()));
    for (std::int32_t i = 0; i < mappings.Count(); ++i) {
        const char* remote = nullptr;
        const char* local = nullptr;
        mappings.Get(i, &remote, &local);
        add(kMappings, std::to_string(i), std::string(remote ? remote : "") + "|" + (local ? local : ""));
    }
    return lines;
}
