/*
 * Turns a server map's text into an image map and back. Reading goes one line at a time until the
 * stream ends: the keyword picks the shape, then a look at the first field decides whether points
 * or the URL come first. The reader works one byte ahead and gives the byte back, so each step
 * starts at the byte that stopped the one before. Writing goes through a small writer that keeps
 * the first failure. Both directions share the same byte tests, so what the writer escapes is what
 * the reader would otherwise split or take for a number.
 */
#include "elements/map_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "toolbox/ascii.h"
#include "toolbox/preferences.h"

namespace {

// The limit is the same on both sides of zero, so -32768 is never produced and every clamped value
// fits the 16-bit coordinates.
constexpr std::int32_t kCoordinateLimit = 32767;

// Comma and parentheses count like blanks, so "(10,20)" and "10,20" give the same two numbers.
// Line ends are left out on purpose: skipping separators must not run into the next line.
bool IsSeparator(unsigned char b) {
    return b == ' ' || b == '\t' || b == '(' || b == ',' || b == ')';
}
bool IsLineEnd(unsigned char b) {
    return b == '\r' || b == '\n';
}
// Comma and parentheses do not end a URL, so "a,b(c)" stays one field.
bool EndsUrl(unsigned char b) {
    return b == ' ' || b == '\t' || IsLineEnd(b);
}
bool IsNumberByte(unsigned char b) {
    return IsAsciiDigit(b) || b == '+' || b == '-';
}

// The keyword need only begin with the form: "rectangle" matches "rect". An empty keyword matches
// none of the forms used below.
bool StartsWith(const char* keyword, const char* form) {
    return std::strncmp(keyword, form, std::strlen(form)) == 0;
}

} // namespace

ResultCode ReadServerMapFile(cStream& stream, cImageMap** map) {
    cMapFileReader reader(stream);
    return reader.Read(map);
}

ResultCode cMapFileReader::Read(cImageMap** out) {
    *out = nullptr;
    auto* map = new (std::nothrow) cImageMap;
    if (!map) return kMemFullErr;
    ResultCode result;
    // The end of the data is how a good file finishes; any other code drops the areas read so far.
    do
        result = ReadLine(*map);
    while (result == kNoErr);
    if (result != kEndOfDataErr) {
        delete map;
        return result;
    }
    *out = map;
    return kNoErr;
}

ResultCode cMapFileReader::Next(unsigned char* byte) {
    std::int32_t delivered = 0;
    const ResultCode result = stream_.Read(byte, 1, &delivered);
    // Remembered for PutBack: when no byte came, the position did not move, and stepping back
    // would deliver the previous byte a second time.
    atEnd_ = result == kEndOfDataErr && delivered == 0;
    if (atEnd_) return kEndOfDataErr;
    return result;
}

// Undoes the last Next only. Called twice without a Next between, it would go back two bytes.
void cMapFileReader::PutBack() {
    if (!atEnd_) stream_.SetPosition(stream_.GetPosition() - 1);
}

ResultCode cMapFileReader::SkipSeparators(unsigned char* byte) {
    ResultCode result;
    do
        result = Next(byte);
    while (result == kNoErr && IsSeparator(*byte));
    return result;
}

ResultCode cMapFileReader::SkipLine() {
    unsigned char b = 0;
    ResultCode result;
    do
        result = Next(&b);
    while (result == kNoErr && !IsLineEnd(b));
    // The line end stays unread. ReadLine skips everything below '!' first, so CR LF or empty
    // lines need no case of their own.
    if (result == kNoErr) PutBack();
    // A last line without a line end is complete all the same; the next ReadLine then meets the
    // end and stops the loop in Read.
    return result == kEndOfDataErr ? kNoErr : result;
}

// Coordinates come first (the CERN form) when the first field is made only
// of digits, signs and separators and begins with a digit or a sign; a URL
// that begins with digits ("404.html") is a URL.
bool cMapFileReader::FirstFieldIsCoordinates() {
    // Only a look ahead: the position is restored below, so the field is read again by ReadPoints
    // or ReadUrl.
    const std::int32_t start = stream_.GetPosition();
    unsigned char b = 0;
    bool first = true, coordinates = true;
    while (Next(&b) == kNoErr && !EndsUrl(b)) {
        // The caller has skipped leading separators, so the first byte must belong to a number. In
        // "10,20)" every byte passes; in "404.html" the '.' settles it as a URL.
        if (first ? !IsNumberByte(b) : !(IsNumberByte(b) || IsSeparator(b))) {
            coordinates = false;
            break;
        }
        first = false;
    }
    stream_.SetPosition(start);
    atEnd_ = false;
    // With no byte before the blank or line end, first is still true and the empty field is not
    // coordinates.
    return coordinates && !first;
}

// Numbers are paired as h, then v, until a byte that starts no number, a line end or the end of
// the data. That byte is left unread for ReadUrl or SkipLine. kEndOfDataErr is returned with the
// points already stored, so callers must not treat it as a failure.
ResultCode cMapFileReader::ReadPoints(cImageMapArea& area) {
    auto* list = new (std::nothrow) cPointList;
    if (!list) return kMemFullErr;
    ResultCode result = kNoErr;
    bool haveH = false;
    std::int16_t h = 0;
    for (;;) {
        unsigned char b = 0;
        result = SkipSeparators(&b);
        if (result != kNoErr) break;
        if (!IsNumberByte(b)) {
            PutBack();
            break;
        }
        // Next has already moved past the first byte, hence the 1; a run that proves to be a URL
        // is read again from here.
        const std::int32_t runStart = stream_.GetPosition() - 1;
        // As the C library's atol reads the run: one sign, then digits up to
        // the first other byte; held to the coordinate range.
        bool negative = false, digitsEnded = false;
        std::int64_t value = 0;
        for (bool firstByte = true;; firstByte = false) {
            if (firstByte && (b == '+' || b == '-'))
                negative = b == '-';
            else if (!digitsEnded && IsAsciiDigit(b))
                value = std::min<std::int64_t>(value * 10 + (b - '0'), 1000000);
            else
                digitsEnded = true;
            result = Next(&b);
            if (result != kNoErr || !IsNumberByte(b)) break;
        }
        if (result != kNoErr && result != kEndOfDataErr) break;
        const bool ended = result == kEndOfDataErr;
        // A run that runs into other bytes is the start of a URL.
        if (!ended && !IsSeparator(b) && !EndsUrl(b)) {
            stream_.SetPosition(runStart);
            result = kNoErr;
            break;
        }
        const auto coordinate = static_cast<std::int16_t>(std::clamp<std::int64_t>(
            negative ? -value : value, -kCoordinateLimit, kCoordinateLimit));
        if (!haveH) {
            h = coordinate;
            haveH = true;
        } else {
            haveH = false;
            // The point's v comes first in the braces, while the file gives h first.
            if (list->Append({coordinate, h}) != kNoErr) {
                delete list;
                return kMemFullErr;
            }
        }
        if (ended) break;
        // A blank is put back only to be skipped by the next SkipSeparators; a line end is put
        // back and ends the points, so that SkipLine does not swallow the following line.
        if (IsLineEnd(b) || b == ' ' || b == '\t') {
            PutBack();
            if (IsLineEnd(b)) break;
        }
    }
    if (result != kNoErr && result != kEndOfDataErr) {
        delete list;
        return result;
    }
    // The CERN circle: a centre and a radius; the edge point goes to the
    // right of the centre.
    if (area.shape == kAreaCircle && list->Count() == 1 && haveH) {
        const cShortPoint c = list->Point(0);
        const auto edge = static_cast<std::int16_t>(std::clamp<std::int32_t>(
            c.h + std::abs(static_cast<std::int32_t>(h)), -kCoordinateLimit, kCoordinateLimit));
        if (list->Append({c.v, edge}) != kNoErr) {
            delete list;
            return kMemFullErr;
        }
    }
    const ResultCode shaped = area.SetPoints(list, false);
    // Only a lack of memory is passed on; any other refusal of the points leaves the line to be
    // finished with the result of the reading.
    if (shaped == kMemFullErr) return shaped;
    return result;
}

// Stores the next field as the map's default URL or the area's link. A line without one gives
// kNoErr and stores nothing. When the data ends right after the URL, it is stored first and
// kEndOfDataErr returned; a failure to store goes before that.
ResultCode cMapFileReader::ReadUrl(Kind kind, cImageMap& map, cImageMapArea& area) {
    unsigned char b = 0;
    ResultCode result = SkipSeparators(&b);
    if (result != kNoErr) return result;
    if (EndsUrl(b)) {
        PutBack();
        return kNoErr;
    }
    cDynArray url(1, 64, true);
    while (result == kNoErr && !EndsUrl(b)) {
        if (!url.Insert(-1, &b, 1)) return kMemFullErr;
        result = Next(&b);
    }
    if (result == kNoErr)
        PutBack();
    else if (result != kEndOfDataErr)
        return result;
    const unsigned char nul = 0;
    if (!url.Insert(-1, &nul, 1)) return kMemFullErr;
    const char* text = static_cast<const char*>(url.Storage());
    cLinkRef link;
    ResultCode stored = link.SetURL(text, static_cast<std::int32_t>(std::strlen(text)));
    if (stored == kNoErr)
        stored = kind == Kind::kDefault ? map.SetDefaultUrl(&link) : area.SetUrl(&link);
    return stored != kNoErr ? stored : result;
}

ResultCode cMapFileReader::ReadLine(cImageMap& map) {
    unsigned char b = 0;
    ResultCode result;
    // Drops blanks, line ends and control bytes before the keyword. Only here does the end of the
    // data mean that no line is left.
    do
        result = Next(&b);
    while (result == kNoErr && b < '!');
    if (result != kNoErr) return result;
    if (b == '#') return SkipLine();

    char keyword[256];
    std::size_t length = 0;
    while (result == kNoErr && IsAsciiAlnum(b)) {
        // Letters past 255 are read but not kept, which leaves room for the closing zero; the
        // prefix tests need only the first few.
        if (length < sizeof keyword - 1) keyword[length++] = static_cast<char>(ToAsciiLower(b));
        result = Next(&b);
    }
    if (result != kNoErr && result != kEndOfDataErr) return result;
    if (result == kNoErr) PutBack();
    keyword[length] = 0;

    Kind kind = Kind::kArea;
    std::int32_t shape = kAreaRect;
    if (StartsWith(keyword, "def"))
        kind = Kind::kDefault;
    else if (StartsWith(keyword, "circ"))
        shape = kAreaCircle;
    else if (StartsWith(keyword, "ploygon") || StartsWith(keyword, "poly"))
        shape = kAreaPolygon;
    else if (StartsWith(keyword, "rect"))
        shape = kAreaRect;
    else
        kind = Kind::kNone;
    // A line with an unknown keyword is passed over, not treated as an error.
    if (kind == Kind::kNone) return SkipLine();

    result = SkipSeparators(&b);
    if (result != kNoErr) return result;
    PutBack();

    cImageMapArea area;
    area.Init(shape);
    // Frees the area when the map refuses it, so the callers below only pass the code on and must
    // not free it again.
    auto append = [&]() {
        const ResultCode added = map.AppendArea(area);
        if (added != kNoErr) area.Free();
        return added;
    };
    if (kind == Kind::kArea && FirstFieldIsCoordinates()) {
        // Points first. If the data ends with them, no URL is looked for and the area is added
        // without a link.
        result = ReadPoints(area);
        if (result != kNoErr && result != kEndOfDataErr) {
            area.Free();
            return result;
        }
        // What the second field gives is kept as far as it was read.
        if (result == kNoErr && ReadUrl(kind, map, area) == kMemFullErr) {
            area.Free();
            return kMemFullErr;
        }
        result = append();
        if (result != kNoErr) return result;
    } else {
        // URL first, also for the default line, whose area is a mere placeholder. An area line
        // with no number after its URL adds nothing, and its area is freed at the end.
        result = ReadUrl(kind, map, area);
        if (result != kNoErr && result != kEndOfDataErr) {
            area.Free();
            return result;
        }
        bool appended = false;
        if (kind == Kind::kArea && result == kNoErr && SkipSeparators(&b) == kNoErr) {
            PutBack();
            if (IsNumberByte(b)) {
                result = ReadPoints(area);
                if (result == kMemFullErr) {
                    area.Free();
                    return result;
                }
                result = append();
                if (result != kNoErr) return result;
                appended = true;
            }
        }
        if (!appended) area.Free();
    }
    return SkipLine();
}

// Writing

namespace {

class cLineWriter {
  public:
    explicit cLineWriter(cStream& stream) : stream_(stream) {}

    void Bytes(const void* bytes, std::size_t length) {
        // After a failure nothing more is written, so callers can chain calls and ask for Result
        // once.
        if (result_ == kNoErr) result_ = stream_.Write(bytes, static_cast<std::int32_t>(length));
    }
    void Text(const char* text) { Bytes(text, std::strlen(text)); }
    void Byte(char b) { Bytes(&b, 1); }
    void Number(std::int64_t value) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        (void)ec;
        Bytes(digits, static_cast<std::size_t>(end - digits));
    }
    // The URL so that it reads back as one field and never as coordinates.
    void Url(const char* url) {
        static const char kHex[] = "0123456789ABCDEF";
        const auto* p = reinterpret_cast<const unsigned char*>(url);
        const std::size_t n = std::strlen(url);
        std::size_t run = 0;
        while (run < n && IsNumberByte(p[run]))
            ++run;
        // The reader would skip a leading separator and take a leading number for a coordinate.
        // "404" is therefore written "%3404" and "10,20" as "%310,20", while "404.html" needs no
        // escape.
        const bool escapeFirst =
            n > 0 && (IsSeparator(p[0]) || (run > 0 && (run == n || IsSeparator(p[run]))));
        for (std::size_t i = 0; i < n; ++i) {
            if (EndsUrl(p[i]) || (i == 0 && escapeFirst)) {
                const char escaped[3] = {'%', kHex[p[i] >> 4], kHex[p[i] & 15]};
                Bytes(escaped, 3);
            } else {
                Byte(static_cast<char>(p[i]));
            }
        }
    }
    void LineEnd(std::uint8_t lineSep) {
        std::int32_t n = 0;
        const char* bytes = LineEndBytes(lineSep, &n);
        Bytes(bytes, static_cast<std::size_t>(n));
    }
    ResultCode Result() const { return result_; }
    void Fail(ResultCode code) {
        if (result_ == kNoErr) result_ = code;
    }

  private:
    cStream& stream_;
    ResultCode result_ = kNoErr;
};

} // namespace

ResultCode WriteServerMapFile(const cImageMap& map, cStream& stream, const cMapFileForm& form) {
    cLineWriter out(stream);
    cPointList points;
    for (std::int32_t i = 0; i < map.Count() && out.Result() == kNoErr; ++i) {
        const cImageMapArea& area = map.Area(i);
        const char* url = area.GetUrl() ? area.GetUrl()->URL() : "?";
        if (area.GetPoints(points) != kNoErr) {
            out.Fail(kMemFullErr);
            break;
        }
        out.Text(area.shape == kAreaRect ? "rect" : area.shape == kAreaCircle ? "circle" : "poly");
        out.Byte(' ');
        if (!form.cern) {
            out.Url(url);
            out.Byte(' ');
        }
        for (std::int32_t p = 0; p < points.Count(); ++p) {
            const cShortPoint pt = points.Point(p);
            if (form.cern) out.Byte('(');
            out.Number(pt.h);
            out.Byte(',');
            out.Number(pt.v);
            if (form.cern) out.Byte(')');
            out.Byte(' ');
            if (form.cern && area.shape == kAreaCircle && p + 1 < points.Count()) {
                const cShortPoint edge = points.Point(p + 1);
                // Coordinates can lie 65535 apart, and the square of that does not fit 32 bits.
                // The root is cut to a whole number: centre 50,50 with edge 53,54 gives 5, with
                // edge 51,51 gives 1.
                const std::int64_t dh = static_cast<std::int64_t>(pt.h) - edge.h;
                const std::int64_t dv = static_cast<std::int64_t>(pt.v) - edge.v;
                out.Number(
                    static_cast<std::int64_t>(std::sqrt(static_cast<double>(dh * dh + dv * dv))));
                out.Byte(' ');
                // The edge point is already expressed by the radius and must not follow as a
                // point.
                break;
            }
        }
        if (form.cern) out.Url(url);
        out.LineEnd(form.lineSep);
    }
    if (out.Result() == kNoErr && map.GetDefaultUrl()) {
        out.Text("default ");
        out.Url(map.GetDefaultUrl()->URL());
        out.LineEnd(form.lineSep);
    }
    return out.Result();
}

cMapFileForm MapFileFormFromPreferences() {
    const cCorePreferences& preferences = PreferencesOrDefaults();
    return cMapFileForm{preferences.GetIsCern() != 0, preferences.GetLineSep()};
}

ResultCode WriteServerMapFile(const cImageMap& map, cStream& stream) {
    return WriteServerMapFile(map, stream, MapFileFormFromPreferences());
}
