// The named character entities: a hash table loaded at start-up, used to
// decode references when reading and to name characters when writing.
// Codes are Windows-1252 bytes, the text form inside the program.
#pragma once
#include <cstddef>
#include <cstdint>

struct cEntityNode {
    cEntityNode* next;
    char* name; // owned, NUL-terminated
    std::int32_t code;
};

inline constexpr std::int32_t kEntityBuckets = 161;

// Empties the table and adds the built-in pairs. Must run before any page is
// read: without it every reference stays text.
void LoadEntityTable();
void FreeEntityTable();
// Sets the code of a name already in the table, else adds the pair. Null
// when memory runs out (the pair is then missing).
cEntityNode* AddEntity(const char* name, std::int32_t code);
cEntityNode* FindEntity(const char* name);
std::int32_t HashEntityName(const char* name);

// Decodes the reference whose text (the bytes after "&") is `text`, of which
// `available` bytes may be read. Returns the character, or 0 when the text
// is no entity; `consumed` gets the bytes taken after the "&".
std::int32_t DecodeEntity(const char* text, std::size_t available, std::int32_t* consumed);

// The first built-in name of the character, null when it has none.
const char* EntityNameForChar(std::int32_t character);

// The built-in pairs in table order, for tests and tools: false past the end.
bool BuiltInEntity(std::int32_t index, const char** name, std::int32_t* code);
