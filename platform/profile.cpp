#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/text_codec.h"

namespace platform {
namespace {

Profile* gProfile = nullptr;

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return std::string(s.substr(a, b - a));
}

}  // namespace

std::string Profile::DefaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') base = config;
    else base = std::string(std::getenv("HOME") ? std::getenv("HOME") : "") + "/.config";
    return base + "/quillet/quillet.ini";
}

Profile::Profile(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            sections_.push_back({t.substr(1, t.size() - 2), {}});
        } else if (!sections_.empty() && t.find('=') != std::string::npos) {
            const std::size_t eq = t.find('=');
            sections_.back().entries.push_back(
                {Trim(t.substr(0, eq)), Cp1252FromUtf8(Trim(t.substr(eq + 1)))});
        }
    }
}

const Profile::Entry* Profile::Find(std::string_view section, std::string_view key) const {
    for (const Section& s : sections_)
        if (SameName(s.name, section))
            for (const Entry& e : s.entries)
                if (SameName(e.key, key)) return &e;
    return nullptr;
}

int Profile::GetInt(std::string_view section, std::string_view key, int def) const {
    const Entry* e = Find(section, key);
    return e ? std::atoi(e->value.c_str()) : def;
}

std::string Profile::GetString(std::string_view section, std::string_view key,
                               std::string_view def) const {
    const Entry* e = Find(section, key);
    return e ? e->value : std::string(def);
}

bool Profile::GetBinary(std::string_view section, std::string_view key,
                        std::vector<unsigned char>& out) const {
    out.clear();
    const Entry* e = Find(section, key);
    if (!e || e->value.size() % 2) return false;
    for (std::size_t i = 0; i < e->value.size(); i += 2)
        out.push_back(static_cast<unsigned char>((e->value[i] - 'A') | ((e->value[i + 1] - 'A') << 4)));
    return true;
}

void Profile::WriteBinary(std::string_view section, std::string_view key, const void* data,
                          std::size_t size) {
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<char>('A' + (bytes[i] & 15));
        text += static_cast<char>('A' + (bytes[i] >> 4));
    }
    WriteString(section, key, text);
}

void Profile::WriteInt(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    for (Section& s : sections_)
        if (SameName(s.name, section)) {
            for (Entry& e : s.entries)
                if (SameName(e.key, key)) {
                    if (e.value != value) changed_ = true;
                    e.value = value;
                    return;
                }
            s.entries.push_back({std::string(key), std::string(value)});
            changed_ = true;
            return;
        }
    sections_.push_back({std::string(section), {{std::string(key), std::string(value)}}});
    changed_ = true;
}

void Profile::DeleteKey(std::string_view section, std::string_view key) {
    for (Section& s : sections_)
        if (SameName(s.name, section))
            for (std::size_t i = 0; i < s.entries.size(); ++i)
                if (SameName(s.entries[i].key, key)) {
                    s.entries.erase(s.entries.begin() + static_cast<long>(i));
                    changed_ = true;
                    return;
                }
}

void Profile::DeleteSection(std::string_view section) {
    for (std::size_t i = 0; i < sections_.size(); ++i)
        if (SameName(sections_[i].name, section)) {
            sections_.erase(sections_.begin() + static_cast<long>(i));
            changed_ = true;
            return;
        }
}

bool Profile::Flush() {
    if (!changed_) return true;
    std::ostringstream text;
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        if (i) text << '\n';
        text << '[' << sections_[i].name << "]\n";
        for (const Entry& e : sections_[i].entries)
            text << e.key << '=' << Utf8FromCp1252(e.value) << '\n';
    }
    const std::size_t slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path_.substr(0, slash);
        const std::size_t up = folder.rfind('/');
        if (up != std::string::npos && up > 0) mkdir(folder.substr(0, up).c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    const std::string temp = path_ + ".tmp";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const std::string all = text.str();
    const bool ok = write(fd, all.data(), all.size()) == static_cast<ssize_t>(all.size()) &&
                    fsync(fd) == 0;
    close(fd);
    if (!ok || rename(temp.c_str(), path_.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    changed_ = false;
    return true;
}

Profile* CurrentProfile() { return gProfile; }
void InstallProfile(Profile* profile) { gProfile = profile; }

}  // namespace platform
