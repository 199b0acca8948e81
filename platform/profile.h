// platform::Profile: the application profile, one INI file in the user's
// configuration folder read and written with the Windows rules, so that a
// file written by hand reads as the user means it: "[Section]" lines and
// "key=value" lines, names compared without case, values trimmed with one
// pair of enclosing quotes dropped and nothing escaped (blanks, backslashes,
// commas and "%" are kept as they stand).
//
// The file is UTF-8; names and values cross the interface as Windows-1252.
// Lines the profile does not understand, comments and the order of
// everything are kept: a changed key keeps its line, a new key ends its
// section, a new section goes last after an empty line. The file is written
// whole, to a temporary file that replaces the old one only once it is on
// the disk, so a failure leaves the old file as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Profile {
public:
    // $XDG_CONFIG_HOME/quillet/quillet.ini; $HOME/.config when the variable
    // is unset or not an absolute path.
    static std::string DefaultPath();

    // Reads the file (a file system name) when it exists; a missing file is
    // an empty profile.
    explicit Profile(std::string path);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    const std::string& Path() const { return path_; }

    // A present key whose value has no digits gives 0; a missing one `def`.
    int GetInt(std::string_view section, std::string_view key, int def) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def) const;
    // Bytes stored by WriteBinary; false for a missing, empty or malformed
    // value (out is then cleared).
    bool GetBinary(std::string_view section, std::string_view key,
                   std::vector<unsigned char>& out) const;
    // The key names of a section as written, in file order.
    std::vector<std::string> Keys(std::string_view section) const;

    void WriteInt(std::string_view section, std::string_view key, int value);
    // A value that would not read back as written (outer blanks, enclosing
    // quotes) is written between quotes; line breaks become blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteBinary(std::string_view section, std::string_view key, const void* data,
                     std::size_t size);
    void DeleteKey(std::string_view section, std::string_view key);
    // The section's heading and every line under it.
    void DeleteSection(std::string_view section);

    bool Changed() const { return changed_; }
    // Writes the whole file when it changed (mode 0600; a missing folder is
    // made with 0700). False when the write failed: the old file is kept and
    // the profile still counts as changed. A file that exists but could not
    // be read is never replaced.
    bool Flush();

    // The text the file would hold (UTF-8).
    std::string Serialize() const;

private:
    enum class Kind : unsigned char { Other, Heading, Key };
    struct Line {
        std::string raw;  // as on disk, without the line end
        Kind kind = Kind::Other;
        // Where the name sits in raw; for a key line also the value.
        std::size_t nameBegin = 0, nameLength = 0;
        std::size_t valueBegin = 0, valueLength = 0;
        std::uint32_t nameHash = 0;  // of the name without case, to skip most compares
    };
    struct Section {
        Line heading;             // Kind::Other for the lines before the first heading
        std::vector<Line> lines;  // keys and other lines under the heading
    };

    void Parse(std::string_view text);
    static Line ParseLine(std::string raw);
    Section* FindSection(std::string_view utf8Name);
    const Section* FindSection(std::string_view utf8Name) const;
    static const Line* FindKey(const Section& section, std::string_view utf8Name);
    void SetValue(std::string_view section, std::string_view key, std::string utf8Value);

    std::string path_;
    std::vector<Section> sections_;  // sections_[0]: lines before the first heading
    bool crlf_ = false;  // the file's lines end in CR LF
    bool byteOrderMark_ = false;
    bool unreadable_ = false;
    bool changed_ = false;
};

// The profile in force (not owned); null until the application installs one.
Profile* CurrentProfile();
void InstallProfile(Profile* profile);

}  // namespace platform
