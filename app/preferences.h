// cPreferences: every user preference of the program, one store for the
// whole process, loaded from the application profile when it is made. Only
// the preferences sheet changes it, group by group, writing each group back
// when the user confirms; everything else reads its fields or accessors.
//
// Each group is a plain record the sheet can copy, edit and save. Strings
// kept as length-prefixed buffers hold at most their size less one byte.
//
// The FTP password never reaches the profile: it lives in the keyring
// (platform::SecretStore, key "Network/Password") and is read the first time
// something asks for the Network group, not at start-up.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/attr_list.h"
#include "toolbox/color.h"
#include "toolbox/preferences.h"

namespace platform {
class Profile;
class SecretStore;
}  // namespace platform

// The default image folder: string 20005 with the program's data folder
// ($XDG_DATA_HOME/quillet/).
std::string GetDefaultImageFolder();

class cPreferences : public cCorePreferences {
public:
    struct Images {
        std::int16_t version = 3;
        std::uint8_t isGlobal = 0;  // converted pictures go to the image folder
        std::uint8_t isCern = 0;    // server-side maps in CERN form, else NCSA
        std::string imageFolder;
    };
    struct Output {
        std::int16_t version = 3;
        std::uint8_t genAppName = 1;
        std::uint8_t genAuthor = 0;
        std::uint8_t genTime = 0;
        std::int8_t lineSep = kLineSepCRLF;
        unsigned char ext[10] = {};  // without the dot
        unsigned char author[64] = {};
        std::uint8_t cr = 0;  // the Return key makes 0 a paragraph, 1 a line break
    };
    struct Misc {
        std::int16_t version = 3;
        std::uint8_t visibleAnchor = 1;
        std::uint8_t padCells = 1;
        std::uint8_t previewJava = 1;
        std::uint8_t fullSiteWindow = 1;
    };
    // Plain text, tags, comments, attributes, attribute values.
    static constexpr int kSyntaxColorCount = 5;
    struct SyntaxColors {
        std::int16_t version = 3;
        cRgbColor colors[kSyntaxColorCount];
    };
    struct Network {
        std::int16_t version = 3;
        unsigned char host[256] = {};
        unsigned char user[64] = {};
        unsigned char password[32] = {};
        unsigned char folder[256] = {};
    };

    // Loads every group at once. Neither is owned; both outlive the store.
    cPreferences(platform::Profile& profile, platform::SecretStore& secrets);
    ~cPreferences() override;
    cPreferences(const cPreferences&) = delete;
    cPreferences& operator=(const cPreferences&) = delete;

    void LoadAll();
    void LoadImages(Images& group);
    void LoadOutput(Output& group);
    void LoadMisc(Misc& group);
    void LoadSyntaxColors(SyntaxColors& group);
    // With the password, read from the keyring if it has not been yet.
    void LoadNetwork(Network& group);
    // The pairs (remote folder, local folder) the user entered; the core's
    // list is rebuilt from them.
    void LoadMappings(cAttrList& list);

    void SaveImages(const Images& group);
    void SaveOutput(const Output& group);
    void SaveMisc(const Misc& group);
    void SaveSyntaxColors(const SyntaxColors& group);
    // The password goes to the keyring; an old "Password" key leaves the
    // profile.
    void SaveNetwork(const Network& group);
    void SaveMappings(const cAttrList& list);

    // The defaults of a fresh profile; the store is not touched.
    static void SetImageDefaults(Images& group);
    static void SetOutputDefaults(Output& group);
    static void SetMiscDefaults(Misc& group);
    static void SetSyntaxColorDefaults(SyntaxColors& group);
    static void SetNetworkDefaults(Network& group);

    // Saves the group, makes it the store's and hands the colours to the
    // source views.
    void ApplySyntaxColors(SyntaxColors group);
    // Called at the end of ApplySyntaxColors when set: the colours for the
    // source-view styles, then a repaint of the windows of a kind mask (2:
    // source windows).
    std::function<void(const cRgbColor* colors)> sourceStyleColorsHook;
    std::function<void(int windowKindMask)> invalidateWindowsHook;

    // The Network group with its password, read from the keyring the first
    // time; a keyring failure is reported once (22100) and leaves it empty.
    const Network& GetNetwork() const;
    // The sheet's edited group, kept in memory; SaveNetwork stores it.
    void SetNetwork(const Network& group);

    // The "dump preferences" lines: "Section/Key=VALUE" for every key in the
    // order the profile is written, values as they would be written
    // (Windows-1252), the password shown only as "set" or "empty".
    std::vector<std::string> DumpLines() const;

    // cCorePreferences.
    void GetDefaultExtension(unsigned char* extension) const override;
    std::uint8_t GetLineSep() const override { return static_cast<std::uint8_t>(output.lineSep); }
    std::uint8_t GetGenAppName() const override { return output.genAppName; }
    std::uint8_t GetGenAuthor() const override { return output.genAuthor; }
    std::uint8_t GetGenTime() const override { return output.genTime; }
    void GetAuthor(unsigned char* author) const override;
    std::uint8_t GetReturnSwap() const override { return output.cr; }
    bool IsGlobalImageFolder() const override { return images.isGlobal != 0; }
    // At most 255 characters.
    void GetImageFolder(unsigned char* folder) const override;
    std::uint8_t GetIsCern() const override { return images.isCern; }
    bool GetPadCells() const override { return misc.padCells != 0; }
    std::uint8_t GetPreviewJava() const override { return misc.previewJava; }
    const cAttrList* GetSiteMappings() const override;

    Images images;
    Output output;
    Misc misc;
    SyntaxColors syntaxColors;
    cAttrList mappings;  // as entered: (remote folder, local folder)

private:
    void LoadNetworkKeys(Network& group);
    void ReadPassword() const;
    void RebuildSiteMappings(const cAttrList& entered);

    platform::Profile& profile_;
    platform::SecretStore& secrets_;
    // Filled lazily: the password comes from the keyring at first use.
    mutable Network network_;
    mutable bool passwordRead_ = false;
    // What the keyring is known to hold, so that an unchanged password is
    // not written again; unknown after a failure or without a keyring.
    mutable std::optional<std::string> storedPassword_;
    cAttrList siteMappings_;  // the core's form of `mappings`
};
