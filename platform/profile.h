// Stand-in until the application profile lands: the same public form, a
// plain INI file of sections and key=value lines.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Profile {
public:
    static std::string DefaultPath();
    explicit Profile(std::string path);

    int GetInt(std::string_view section, std::string_view key, int def) const;
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def) const;
    bool GetBinary(std::string_view section, std::string_view key,
                   std::vector<unsigned char>& out) const;
    void WriteBinary(std::string_view section, std::string_view key, const void* data,
                     std::size_t size);
    void WriteInt(std::string_view section, std::string_view key, int value);
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void DeleteKey(std::string_view section, std::string_view key);
    void DeleteSection(std::string_view section);
    bool Changed() const { return changed_; }
    bool Flush();

private:
    struct Entry {
        std::string key, value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Entry* Find(std::string_view section, std::string_view key) const;
    std::string path_;
    std::vector<Section> sections_;
    bool changed_ = false;
};

Profile* CurrentProfile();
void InstallProfile(Profile* profile);

}  // namespace platform
