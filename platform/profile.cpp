/*
 * Keeps settings in an INI file, held in memory as sections of lines. The constructor reads and
 * parses the file, the getters search the lines, and the writing methods go through SetValue.
 * Changes and deletions only mark the profile as changed; the disk is touched by Flush, which
 * replaces the file as a whole. Each line keeps its raw text with the name and value as offsets
 * into it, so comments, spacing and lines that mean nothing here are written back as they were.
 * Callers pass and get CP1252 text, while the lines are UTF-8.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/replace_file.h"
#include "platform/text_codec.h"
#include "platform/user_folders.h"

namespace platform {
namespace {

// Not owned: whoever installs a profile keeps it alive while it is installed.
Profile* gProfile = nullptr;

// A carriage return counts as blank, so the end of a CRLF line never becomes part of a name or
// value. The newline is absent because Parse has already split there.
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Folds ASCII letters only, so the bytes of UTF-8 characters pass unchanged and names differing in
// the case of an accented letter are different names.
constexpr char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    return true;
}

// FNV-1a over the folded bytes, so names that SameName finds equal have equal hashes. The reverse
// does not hold: a matching hash still needs SameName.
std::uint32_t NameHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(FoldCase(c))) * 16777619u;
    return hash;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Names and values are nearly always ASCII, the same in both encodings.
std::string_view DiskText(std::string_view cp1252, std::string& scratch) {
    // The result points into the argument or into scratch, so both must outlive it. That is why
    // callers converting two names at once keep two scratch strings.
    if (IsAscii(cp1252)) return cp1252;
    scratch = Utf8FromCp1252(cp1252);
    return scratch;
}

std::string ProgramText(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    return Cp1252FromUtf8(utf8);
}

// [begin, end) without its outer blanks.
void Trim(std::string_view text, std::size_t& begin, std::size_t& end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
}

// What a value must look like on disk to read back as it is.
std::string DiskValue(std::string_view utf8) {
    std::string value(utf8);
    // A line break would end the line in the file and turn the rest of the value into a line of
    // its own.
    for (char& c : value)
        if (c == '\n' || c == '\r') c = ' ';
    const bool outerBlank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                        (value.front() == '"' || value.front() == '\'');
    // ParseLine trims outer blanks and takes off one pair of matching quotes, so both kinds of
    // value get an extra pair to lose: the value 'x' with its own quotes is stored as "'x'" and
    // reads back with them.
    if (outerBlank || quoted) value = '"' + value + '"';
    return value;
}

// A write may take only part of the bytes, so the loop goes on with the rest. An interrupted call
// is repeated; zero bytes written counts as failure, or the loop might never end.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The size is what the file held when opened; it may still grow.
bool ReadAll(int fd, std::string& out, std::size_t size) {
    std::size_t filled = 0;
    // The spare byte lets the end of the file show without growing the buffer: for 100 bytes the
    // buffer holds 101, the first read fills 100 and the next returns 0.
    out.resize(size + 1);
    for (;;) {
        // There must be room before each read, since a read of zero bytes returns 0 and would pass
        // for the end of the file.
        if (filled == out.size()) out.resize(out.size() * 2);
        const ssize_t n = ::read(fd, out.data() + filled, out.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        filled += static_cast<std::size_t>(n);
    }
    out.resize(filled);
    return true;
}

// A profile kept elsewhere through a symbolic link stays there.
std::string WrittenName(const std::string& path) {
    // Putting a new file at the link's own name would replace the link, so the name it leads to is
    // used. If that cannot be resolved, the path is taken as it is.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string name(real);
    std::free(real);
    return name;
}

}  // namespace

std::string Profile::DefaultPath() { return ConfigHome() + "/quillet/quillet.ini"; }

Profile::Profile(std::string path) : path_(std::move(path)) {
    // Section 0 has no heading and holds the lines before the first one. It always exists, so
    // sections_.back() is valid while parsing, and searches by name start at 1.
    sections_.emplace_back();
    int fd;
    do {
        fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A missing file is simply an empty profile. After any other failure Flush refuses to
        // write, so that contents which could not be read are not overwritten.
        unreadable_ = errno != ENOENT;
        return;
    }
    std::string text;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        unreadable_ = !ReadAll(fd, text, static_cast<std::size_t>(st.st_size));
    } else {
        unreadable_ = true;
    }
    ::close(fd);
    if (!unreadable_) Parse(text);
}

void Profile::Parse(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        byteOrderMark_ = true;
        text.remove_prefix(3);
    }
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a newline end is npos and this takes the rest of the text. Serialize will give
        // that last line a newline.
        std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (first) {
            // The first line decides how new lines end; lines already there keep their own ending
            // in raw.
            crlf_ = !raw.empty() && raw.back() == '\r';
            first = false;
        }
        Line line = ParseLine(std::string(raw));
        if (line.kind == Kind::Heading)
            sections_.push_back(Section{std::move(line), {}});
        else
            sections_.back().lines.push_back(std::move(line));
    }
}

// Splits one line into offsets. In "  Size = '12' " the name starts at 2 with length 4, and the
// value, without blanks and quotes, starts at 10 with length 2.
Profile::Line Profile::ParseLine(std::string raw) {
    Line line;
    line.raw = std::move(raw);
    // The view is taken after the move, so it looks at the string the line owns. Only offsets are
    // stored, because a view could dangle once the line is moved or copied.
    const std::string_view text = line.raw;
    std::size_t begin = 0, end = text.size();
    Trim(text, begin, end);
    // Blank lines and comments keep just their raw text: lookups pass over them and Serialize
    // writes them back.
    if (begin == end || text[begin] == ';' || text[begin] == '#') return line;
    if (text[begin] == '[') {
        const std::size_t close = text.find(']', begin + 1);
        // An unclosed bracket makes the line plain text, even if an equals sign follows.
        if (close == std::string_view::npos) return line;
        std::size_t nameBegin = begin + 1, nameEnd = close;
        Trim(text, nameBegin, nameEnd);
        line.kind = Kind::Heading;
        line.nameBegin = nameBegin;
        line.nameLength = nameEnd - nameBegin;
        line.nameHash = NameHash(text.substr(nameBegin, line.nameLength));
        return line;
    }
    const std::size_t equals = text.find('=', begin);
    if (equals == std::string_view::npos || equals >= end) return line;
    std::size_t nameEnd = equals;
    Trim(text, begin, nameEnd);
    // A line such as "=5" has no name and is not a key.
    if (begin == nameEnd) return line;
    std::size_t valueBegin = equals + 1, valueEnd = end;
    Trim(text, valueBegin, valueEnd);
    // Two characters at least, so that a lone quote is not taken for both the opening and the
    // closing one.
    if (valueEnd - valueBegin >= 2) {
        const char open = text[valueBegin];
        if ((open == '"' || open == '\'') && text[valueEnd - 1] == open) {
            ++valueBegin;
            --valueEnd;
        }
    }
    line.kind = Kind::Key;
    line.nameBegin = begin;
    line.nameLength = nameEnd - begin;
    line.valueBegin = valueBegin;
    line.valueLength = valueEnd - valueBegin;
    line.nameHash = NameHash(text.substr(begin, line.nameLength));
    return line;
}

const Profile::Section* Profile::FindSection(std::string_view utf8Name) const {
    const std::uint32_t hash = NameHash(utf8Name);
    // The first section of a name wins; later ones with the same name are not seen by lookups.
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        const Line& h = sections_[i].heading;
        if (h.nameHash == hash && SameName(std::string_view(h.raw).substr(h.nameBegin, h.nameLength), utf8Name))
            return &sections_[i];
    }
    return nullptr;
}

Profile::Section* Profile::FindSection(std::string_view utf8Name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(utf8Name));
}

// Returns the first key of that name, or null. The pointer goes into the section's lines and holds
// only until they change.
const Profile::Line* Profile::FindKey(const Section& section, std::string_view utf8Name) {
    const std::uint32_t hash = NameHash(utf8Name);
    for (const Line& line : section.lines)
        if (line.kind == Kind::Key && line.nameHash == hash &&
            SameName(std::string_view(line.raw).substr(line.nameBegin, line.nameLength), utf8Name))
            return &line;
    return nullptr;
}

// The default serves only for a missing key. Reading stops at the first character that is not a
// digit, so "12px" gives 12 and "abc" gives 0.
int Profile::GetInt(std::string_view section, std::string_view key, int def) const {
    std::string s1, s2;
    const Section* s = FindSection(DiskText(section, s1));
    const Line* line = s ? FindKey(*s, DiskText(key, s2)) : nullptr;
    if (!line) return def;
    const std::string_view text = std::string_view(line->raw).substr(line->valueBegin, line->valueLength);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping at INT_MAX + 1 keeps a long row of digits from overflowing, yet leaves room for
        // INT_MIN: "-2147483648" comes out exactly, while "2147483648" is cut to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

std::string Profile::GetString(std::string_view section, std::string_view key,
                               std::string_view def) const {
    std::string s1, s2;
    const Section* s = FindSection(DiskText(section, s1));
    const Line* line = s ? FindKey(*s, DiskText(key, s2)) : nullptr;
    // The default is returned unconverted, as the caller gave it. A key with an empty value gives
    // an empty string instead.
    if (!line) return std::string(def);
    return ProgramText(std::string_view(line->raw).substr(line->valueBegin, line->valueLength));
}

bool Profile::GetBinary(std::string_view section, std::string_view key,
                        std::vector<unsigned char>& out) const {
    out.clear();
    std::string s1, s2;
    const Section* s = FindSection(DiskText(section, s1));
    const Line* line = s ? FindKey(*s, DiskText(key, s2)) : nullptr;
    if (!line) return false;
    const std::string_view text = std::string_view(line->raw).substr(line->valueBegin, line->valueLength);
    // Each byte takes two letters, so an odd length cannot be whole. An empty value is refused
    // too.
    if (text.empty() || text.size() % 2 != 0) return false;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        // The low half comes first, with A for 0 up to P for 15: "PC" is 15 and 2, the byte 0x2F.
        const char low = text[i], high = text[i + 1];
        if (low < 'A' || low > 'P' || high < 'A' || high > 'P') {
            // A bad letter late in the value must not leave the bytes before it in out.
            out.clear();
            return false;
        }
        out.push_back(static_cast<unsigned char>(((high - 'A') << 4) | (low - 'A')));
    }
    return true;
}

// Names come in file order, as spelled there, from the first section of that name; a repeated key
// is listed each time.
std::vector<std::string> Profile::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    std::string scratch;
    if (const Section* s = FindSection(DiskText(section, scratch))) {
        for (const Line& line : s->lines)
            if (line.kind == Kind::Key)
                keys.push_back(ProgramText(std::string_view(line.raw).substr(line.nameBegin, line.nameLength)));
    }
    return keys;
}

// Section and key come in CP1252 but the value already in UTF-8. The first matching line is
// changed, the same one FindKey would return.
void Profile::SetValue(std::string_view section, std::string_view key, std::string utf8Value) {
    std::string s1, s2;
    const std::string_view sectionName = DiskText(section, s1);
    const std::string_view keyName = DiskText(key, s2);
    // Raw lines hold the carriage return but not the newline, which Serialize adds.
    const std::string endOfLine = crlf_ ? "\r" : "";
    Section* s = FindSection(sectionName);
    if (!s) {
        // A new section goes last, set off by an empty line.
        Section& last = sections_.back();
        // Null only when the profile has no line or heading at all: then the new heading opens the
        // file without an empty line above it.
        const Line* lastLine = last.lines.empty() ? (sections_.size() > 1 ? &last.heading : nullptr)
                                                  : &last.lines.back();
        if (lastLine) {
            std::size_t b = 0, e = lastLine->raw.size();
            Trim(lastLine->raw, b, e);
            if (b != e) last.lines.push_back(ParseLine(endOfLine));
        }
        sections_.push_back(Section{ParseLine("[" + std::string(sectionName) + "]" + endOfLine), {}});
        // Taken after the push_back, which may move the sections and leave earlier references to
        // them dangling.
        s = &sections_.back();
    }
    const std::uint32_t keyHash = NameHash(keyName);
    for (Line& line : s->lines) {
        if (line.kind != Kind::Key || line.nameHash != keyHash ||
            !SameName(std::string_view(line.raw).substr(line.nameBegin, line.nameLength), keyName))
            continue;
        // An equal value leaves the profile unchanged, so Flush has nothing to write and the line
        // keeps its spacing and quotes.
        if (std::string_view(line.raw).substr(line.valueBegin, line.valueLength) == utf8Value) return;
        // The name keeps the spelling it has in the file, but spacing is lost: "Size = 3" set to 4
        // becomes "Size=4".
        line = ParseLine(line.raw.substr(line.nameBegin, line.nameLength) + "=" + DiskValue(utf8Value) +
                         endOfLine);
        changed_ = true;
        return;
    }
    // A new key follows the last line of its section that is not blank.
    std::size_t at = s->lines.size();
    while (at > 0) {
        const std::string& raw = s->lines[at - 1].raw;
        std::size_t b = 0, e = raw.size();
        Trim(raw, b, e);
        if (b != e) break;
        --at;
    }
    // Empty lines that set off the next heading stay below the new key. In a section with nothing
    // but blank lines the key goes right under the heading.
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at),
                    ParseLine(std::string(keyName) + "=" + DiskValue(utf8Value) + endOfLine));
    changed_ = true;
}

void Profile::WriteInt(std::string_view section, std::string_view key, int value) {
    // "+7" or "007" already says 7: the line stays as the user wrote it.
    if (GetInt(section, key, value == 0 ? 1 : 0) == value) return;
    SetValue(section, key, std::to_string(value));
}

void Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string scratch;
    SetValue(section, key, std::string(DiskText(value, scratch)));
}

// The counterpart of GetBinary, low half of each byte first. The letters are ASCII and need no
// conversion. A size of 0 stores an empty value, which GetBinary answers with false.
void Profile::WriteBinary(std::string_view section, std::string_view key, const void* data,
                          std::size_t size) {
    std::string letters;
    letters.reserve(size * 2);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        letters += static_cast<char>('A' + (bytes[i] & 0x0F));
        letters += static_cast<char>('A' + (bytes[i] >> 4));
    }
    SetValue(section, key, std::move(letters));
}

void Profile::DeleteKey(std::string_view section, std::string_view key) {
    std::string s1, s2;
    const std::string_view sectionName = DiskText(section, s1);
    const std::string_view keyName = DiskText(key, s2);
    // Every section and line of that name, so that no later copy shows
    // through once the first is gone.
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        const Line& h = sections_[i].heading;
        if (!SameName(std::string_view(h.raw).substr(h.nameBegin, h.nameLength), sectionName)) continue;
        std::vector<Line>& lines = sections_[i].lines;
        // Runs backwards, so that erasing a line shifts only lines already looked at.
        for (std::size_t j = lines.size(); j-- > 0;) {
            const Line& line = lines[j];
            if (line.kind == Kind::Key &&
                SameName(std::string_view(line.raw).substr(line.nameBegin, line.nameLength), keyName)) {
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
                changed_ = true;
            }
        }
    }
}

// Removes every section of that name with all its lines, comments included.
void Profile::DeleteSection(std::string_view section) {
    std::string scratch;
    const std::string_view name = DiskText(section, scratch);
    // Stops at index 1, because section 0 must remain and has no name to match.
    for (std::size_t i = sections_.size(); i-- > 1;) {
        const Line& h = sections_[i].heading;
        if (SameName(std::string_view(h.raw).substr(h.nameBegin, h.nameLength), name)) {
            sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
            changed_ = true;
        }
    }
}

std::string Profile::Serialize() const {
    // Adds up the length first, so that the text is built without growing step by step.
    std::size_t size = byteOrderMark_ ? 3 : 0;
    for (const Section& s : sections_) {
        size += s.heading.raw.size() + 1;
        for (const Line& line : s.lines) size += line.raw.size() + 1;
    }
    std::string text;
    text.reserve(size);
    if (byteOrderMark_) text += "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        // Section 0 has no heading; writing its empty one would add a blank line at the top on
        // every save.
        if (i > 0) {
            text += sections_[i].heading.raw;
            text += '\n';
        }
        for (const Line& line : sections_[i].lines) {
            text += line.raw;
            text += '\n';
        }
    }
    return text;
}

// Does nothing and succeeds when there is no change, even for a file that could not be read.
bool Profile::Flush() {
    if (!changed_) return true;
    if (unreadable_) return false;
    const std::string target = WrittenName(path_);
    const std::string folder = FolderOf(target);
    if (!MakeFolders(folder, 0700)) return false;
    const std::string text = Serialize();
    // On failure changed_ stays set, so a later Flush tries again with the same contents.
    if (!ReplaceFile(target, target + ".XXXXXX",
                     [&text](int fd, std::string&) { return WriteAll(fd, text); }))
        return false;
    changed_ = false;
    return true;
}

Profile* CurrentProfile() { return gProfile; }

void InstallProfile(Profile* profile) { gProfile = profile; }

}  // namespace platform
