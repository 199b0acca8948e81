/*
 * Turns character references into Windows-1252 bytes and finds a name for such a byte. Loading
 * copies the built-in pairs into hash buckets, chains of nodes that the lookups, additions and
 * freeing below all share. Decoding scans a reference once, building its number or its name's hash
 * on the way, and then turns to the code point table or the buckets. Named references therefore
 * need the table loaded first, while numeric ones are decoded without it.
 */
#include "html/entities.h"

#include <cstring>
#include <new>

#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"

namespace {

struct EntityPair {
    const char* name;
    std::int32_t code;
};

// The Latin-1 names (with apos, tagc and stago), then the names of the
// characters Windows-1252 places in 128 to 159. Greek letter names are not
// here: the only byte they could give is a Latin letter that reads as
// something else ("5 &mu;m" is not "5 mm"), so they stay text.
constexpr EntityPair kBuiltIn[] = {
    {"nbsp", 160},   {"quot", 34},    {"apos", 39},    {"iexcl", 161},  {"cent", 162},
    {"pound", 163},  {"curren", 164}, {"yen", 165},    {"brvbar", 166}, {"sect", 167},
    {"uml", 168},    {"copy", 169},   {"ordf", 170},   {"laquo", 171},  {"raquo", 187},
    {"not", 172},    {"reg", 174},    {"macr", 175},   {"deg", 176},    {"plusmn", 177},
    {"sup2", 178},   {"sup3", 179},   {"acute", 180},  {"micro", 181},  {"para", 182},
    {"middot", 183}, {"cedil", 184},  {"sup1", 185},   {"ordm", 186},   {"frac14", 188},
    {"frac12", 189}, {"iquest", 191}, {"frac34", 190}, {"AElig", 198},  {"Aacute", 193},
    {"Acirc", 194},  {"Agrave", 192}, {"Aring", 197},  {"Atilde", 195}, {"Auml", 196},
    {"Ccedil", 199}, {"ETH", 208},    {"Eacute", 201}, {"Ecirc", 202},  {"Egrave", 200},
    {"Euml", 203},   {"Iacute", 205}, {"Icirc", 206},  {"Igrave", 204}, {"Iuml", 207},
    {"Ntilde", 209}, {"Oacute", 211}, {"Ocirc", 212},  {"Ograve", 210}, {"Oslash", 216},
    {"Otilde", 213}, {"Ouml", 214},   {"times", 215},  {"THORN", 222},  {"Uacute", 218},
    {"Ucirc", 219},  {"Ugrave", 217}, {"Uuml", 220},   {"Yacute", 221}, {"aacute", 225},
    {"acirc", 226},  {"aelig", 230},  {"agrave", 224}, {"amp", 38},     {"aring", 229},
    {"atilde", 227}, {"auml", 228},   {"ccedil", 231}, {"eacute", 233}, {"ecirc", 234},
    {"egrave", 232}, {"eth", 240},    {"euml", 235},   {"tagc", 62},    {"gt", 62},
    {"iacute", 237}, {"icirc", 238},  {"igrave", 236}, {"iuml", 239},   {"stago", 60},
    {"lt", 60},      {"ntilde", 241}, {"oacute", 243}, {"ocirc", 244},  {"ograve", 242},
    {"oslash", 248}, {"otilde", 245}, {"ouml", 246},   {"szlig", 223},  {"thorn", 254},
    {"uacute", 250}, {"ucirc", 251},  {"ugrave", 249}, {"uuml", 252},   {"yacute", 253},
    {"yuml", 255},   {"divide", 247}, {"euro", 128},   {"sbquo", 130},  {"fnof", 131},
    {"bdquo", 132},  {"hellip", 133}, {"dagger", 134}, {"Dagger", 135}, {"circ", 136},
    {"permil", 137}, {"Scaron", 138}, {"lsaquo", 139}, {"OElig", 140},  {"lsquo", 145},
    {"rsquo", 146},  {"ldquo", 147},  {"rdquo", 148},  {"bull", 149},   {"ndash", 150},
    {"mdash", 151},  {"tilde", 152},  {"trade", 153},  {"scaron", 154}, {"rsaquo", 155},
    {"oelig", 156},  {"Yuml", 159},
};
constexpr std::int32_t kBuiltInCount =
    static_cast<std::int32_t>(sizeof kBuiltIn / sizeof kBuiltIn[0]);

// The code points of the characters Windows-1252 places in 128 to 159, by
// byte; 0 where the byte has no character.
constexpr std::int32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Each slot heads a chain that owns its nodes and their names. Static storage starts as null, so
// lookups before loading find nothing.
cEntityNode* gBuckets[kEntityBuckets];

// The longest name or digit run DecodeEntity accepts; a 64th character makes the whole reference
// plain text.
constexpr std::int32_t kMaxCollected = 63;

// A decimal value above 255 that has a Windows-1252 byte gives that byte;
// any other gives 0.
std::int32_t ByteForCodePoint(std::int32_t value) {
    for (std::int32_t i = 0; i < 32; ++i) {
        // The test for 0 keeps the unused bytes from matching a value of 0. As an example, 8482 is
        // 0x2122, found at index 25, and gives byte 153.
        if (kCp1252High[i] != 0 && kCp1252High[i] == value) return 128 + i;
    }
    return 0;
}

} // namespace

// For "lt" the sum is 108 * 31 + 116 = 3464, and 3464 % 161 puts it in bucket 83. DecodeEntity
// builds the same sum while scanning, so the two formulas must change together or names will be
// looked up in the wrong bucket.
std::int32_t HashEntityName(const char* name) {
    std::uint32_t h = 0;
    for (const char* p = name; *p; ++p)
        h = h * 31 + static_cast<unsigned char>(*p);
    return static_cast<std::int32_t>(h % kEntityBuckets);
}

namespace {

// A name of `length` bytes whose hash (HashEntityName before the modulo)
// is already known.
const cEntityNode* FindEntityHashed(const char* name, std::size_t length, std::uint32_t hash) {
    for (const cEntityNode* node = gBuckets[hash % kEntityBuckets]; node; node = node->next) {
        const char* known = node->name;
        std::size_t i = 0;
        while (i < length && known[i] == name[i])
            ++i;
        // The name is not NUL-terminated, so the stored one must also end here; otherwise "am"
        // would match "amp".
        if (i == length && known[length] == 0) return node;
    }
    return nullptr;
}

} // namespace

cEntityNode* FindEntity(const char* name) {
    if (!name) return nullptr;
    for (cEntityNode* node = gBuckets[HashEntityName(name)]; node; node = node->next) {
        if (std::strcmp(node->name, name) == 0) return node;
    }
    return nullptr;
}

cEntityNode* AddEntity(const char* name, std::int32_t code) {
    if (!name || !*name) return nullptr;
    if (cEntityNode* node = FindEntity(name)) {
        // Changing the node in place keeps one node per name, and pointers handed out earlier stay
        // valid.
        node->code = code;
        return node;
    }
    if (!AllocationAllowed()) return nullptr;
    auto* node = new (std::nothrow) cEntityNode{nullptr, nullptr, code};
    if (!node) return nullptr;
    node->name = NewCStringCopy(name, -1);
    if (!node->name) {
        delete node;
        return nullptr;
    }
    const std::int32_t bucket = HashEntityName(name);
    node->next = gBuckets[bucket];
    // The node is linked once its name copy exists, so a failed addition leaves the chains as they
    // were.
    gBuckets[bucket] = node;
    return node;
}

void FreeEntityTable() {
    for (auto& bucket : gBuckets) {
        // bucket refers to the slot itself, so the slot ends up null and the table can be filled
        // again or freed twice. The successor is read before its node is deleted.
        while (bucket) {
            cEntityNode* next = bucket->next;
            FreeCopy(bucket->name);
            delete bucket;
            bucket = next;
        }
    }
}

void LoadEntityTable() {
    FreeEntityTable();
    for (const auto& pair : kBuiltIn)
        AddEntity(pair.name, pair.code);
}

// The whole run of letters and digits must be a known name: "amp x" gives 38 with 3 bytes
// consumed, but "ampx" gives 0. The semicolon is optional. Each return of 0 leaves consumed at 0.
// Hexadecimal references stay text, because the "x" after "#" ends the digits with none counted.
std::int32_t DecodeEntity(const char* text, std::size_t available, std::int32_t* consumed) {
    std::int32_t taken = 0;
    if (consumed) *consumed = 0;
    if (!text || available == 0) return 0;
    const auto at = [&](std::size_t i) -> unsigned char {
        // Past the end this reads as 0, which is neither digit nor letter, so the scan stops
        // without a separate bounds test.
        return i < available ? static_cast<unsigned char>(text[i]) : 0;
    };
    const bool numeric = at(0) == '#';
    const std::size_t first = numeric ? 1 : 0;
    char name[kMaxCollected + 1];
    std::int32_t count = 0;
    std::int32_t value = 0;
    std::uint32_t hash = 0;
    constexpr std::int32_t kSaturated = 0x7FFFFFFF;
    for (;;) {
        const unsigned char c = at(first + static_cast<std::size_t>(count));
        const bool belongs = numeric ? IsAsciiDigit(c) : IsAsciiAlnum(c);
        if (!belongs) break;
        if (count == kMaxCollected) return 0;
        if (numeric) {
            const std::int32_t digit = c - '0';
            // The comparison comes before the multiplication, so the signed value cannot overflow;
            // once saturated it stays so and later maps to no byte.
            value = value > (kSaturated - digit) / 10 ? kSaturated : value * 10 + digit;
        } else {
            name[count] = static_cast<char>(c);
            hash = hash * 31 + c;
        }
        ++count;
    }
    if (count == 0) return 0;
    taken = count + (numeric ? 1 : 0);
    if (at(first + static_cast<std::size_t>(count)) == ';') ++taken;

    std::int32_t result = 0;
    if (numeric) {
        if (value <= 32) return 0;
        // Values up to 255 are taken as bytes directly, including 128 to 159; "#8364;" goes
        // through the table and gives 128, with 6 bytes consumed.
        result = value <= 255 ? value : ByteForCodePoint(value);
    } else {
        const cEntityNode* node = FindEntityHashed(name, static_cast<std::size_t>(count), hash);
        if (!node) return 0;
        result = node->code & 0xFF;
    }
    // Catches the 0 for a code point without a byte, and named codes that fall below 32 after the
    // mask.
    if (result < 32) return 0;
    if (consumed) *consumed = taken;
    return result;
}

const char* EntityNameForChar(std::int32_t character) {
    for (const auto& pair : kBuiltIn) {
        // Table order decides between names that share a code. Asking FindEntity as well keeps out
        // a name that DecodeEntity could not read back, so before loading the answer is null.
        if (pair.code == character && FindEntity(pair.name)) return pair.name;
    }
    return nullptr;
}

bool BuiltInEntity(std::int32_t index, const char** name, std::int32_t* code) {
    if (index < 0 || index >= kBuiltInCount) return false;
    if (name) *name = kBuiltIn[index].name;
    if (code) *code = kBuiltIn[index].code;
    return true;
}
