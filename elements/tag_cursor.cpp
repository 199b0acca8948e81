/*
 * Cuts a tag's text into attributes, moving one shared cursor forward. NextStep passes white
 * space, has ScanName and ScanValue read one attribute, and reports whether it found an attribute,
 * the tag's ">" or the end of the text. Reading and skipping both go through it, so they agree on
 * where a tag ends.
 */
#include "elements/tag_cursor.h"

namespace {

void PassSpace(cTagCursor& cursor) {
    while (IsTagSpace(cursor.Peek()))
        ++cursor.position;
}

void ScanName(cTagCursor& cursor, cTagAttribute* attribute) {
    attribute->name = cursor.position;
    for (;;) {
        const unsigned char c = cursor.Peek();
        if (c == 0 || c == '=' || c == '>' || IsTagSpace(c)) break;
        ++cursor.position;
    }
    attribute->nameLength = static_cast<std::int32_t>(cursor.position - attribute->name);
}

void ScanValue(cTagCursor& cursor, cTagAttribute* attribute) {
    attribute->value = nullptr;
    attribute->valueLength = 0;
    PassSpace(cursor);
    // White space may stand before the "=", so it is passed first. For a bare name the cursor then
    // rests on the next attribute or the ">".
    if (cursor.Peek() != '=') return;
    ++cursor.position;
    PassSpace(cursor);
    const unsigned char quote = cursor.Peek();
    if (quote == '"' || quote == '\'') {
        const char* start = ++cursor.position;
        while (cursor.Peek() != 0 && cursor.Peek() != quote)
            ++cursor.position;
        // An unterminated quote runs to the end of the text and gives no value.
        if (cursor.AtEnd()) return;
        attribute->value = start;
        attribute->valueLength = static_cast<std::int32_t>(cursor.position - start);
        ++cursor.position;
        return;
    }
    // A quote inside an unquoted value is an ordinary byte. With nothing after the "=", as in
    // "alt=>", the value is empty but not null.
    attribute->value = cursor.position;
    for (;;) {
        const unsigned char c = cursor.Peek();
        if (c == 0 || c == '>' || IsTagSpace(c)) break;
        ++cursor.position;
    }
    attribute->valueLength = static_cast<std::int32_t>(cursor.position - attribute->value);
}

enum class Step { kAttribute, kTextEnd, kTagEnd };

Step NextStep(cTagCursor& cursor, cTagAttribute* attribute) {
    for (;;) {
        const unsigned char c = cursor.Peek();
        if (c == 0) return Step::kTextEnd;
        if (c == '>') {
            ++cursor.position;
            return Step::kTagEnd;
        }
        if (IsTagSpace(c)) {
            ++cursor.position;
            continue;
        }
        cTagAttribute scanned;
        ScanName(cursor, &scanned);
        ScanValue(cursor, &scanned);
        // An "=" where a name should begin is passed over with its value.
        if (scanned.nameLength == 0) continue;
        if (attribute) *attribute = scanned;
        return Step::kAttribute;
    }
}

} // namespace

bool NextTagAttribute(cTagCursor& cursor, cTagAttribute* attribute) {
    return NextStep(cursor, attribute) == Step::kAttribute;
}

bool SkipTagText(cTagCursor& cursor) {
    for (;;) {
        const Step step = NextStep(cursor, nullptr);
        if (step != Step::kAttribute) return step == Step::kTagEnd;
    }
}
