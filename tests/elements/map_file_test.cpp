/*
 * Checks reading server map files into a cImageMap and writing them back, in the plain form and
 * the parenthesised cern form. ReadDump sends text through a memory stream and ReadServerMapFile
 * and flattens the map with Dump, so a case is a pair of strings. Written goes the other way and
 * returns the exact bytes. The last test joins both directions, and the failure tests use streams
 * and allocations that give out part way. A stream filled by a test must be rewound before it is
 * read.
 */
#include "elements/map_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link_test_support.h"
#include "toolbox/memory.h"
#include "toolbox/preferences.h"

namespace {

// One line per area, "shape top,left,bottom,right url", then "default url".
std::string Dump(const cImageMap& map) {
    std::string out;
    for (std::int32_t i = 0; i < map.Count(); ++i) {
        const cImageMapArea& a = map.Area(i);
        // A shape other than rectangle or circle prints as "poly".
        out += a.shape == kAreaRect ? "rect " : a.shape == kAreaCircle ? "circle " : "poly ";
        // Bounds print vertical first while the file gives horizontal first, so "1,2 3,4" in a
        // file shows as "2,1,4,3" here.
        out += std::to_string(a.bounds.top) + "," + std::to_string(a.bounds.left) + "," +
               std::to_string(a.bounds.bottom) + "," + std::to_string(a.bounds.right);
        if (a.GetUrl()) out += std::string(" ") + a.GetUrl()->URL();
        out += "\n";
    }
    if (map.GetDefaultUrl()) out += std::string("default ") + map.GetDefaultUrl()->URL() + "\n";
    return out;
}

cMemoryStream* StreamOf(const std::string& text) {
    auto* stream = new cMemoryStream;
    EXPECT_EQ(stream->Write(text.data(), static_cast<std::int32_t>(text.size())), kNoErr);
    // Writing leaves the position at the end, and a read from there would find no text. The caller
    // owns the stream.
    stream->SetPosition(0);
    return stream;
}

std::string ReadDump(const std::string& text, ResultCode* result = nullptr) {
    std::unique_ptr<cMemoryStream> stream(StreamOf(text));
    // A non-null junk value, so the null check below proves that a failed read sets the pointer
    // itself. It is deleted on the success path alone.
    cImageMap* map = reinterpret_cast<cImageMap*>(1);
    const ResultCode code = ReadServerMapFile(*stream, &map);
    if (result) *result = code;
    if (code != kNoErr) {
        EXPECT_EQ(map, nullptr);
        return "error " + std::to_string(code);
    }
    std::string dump = Dump(*map);
    delete map;
    return dump;
}

std::string Written(const cImageMap& map, bool cern, std::uint8_t lineSep = 1) {
    cMemoryStream stream;
    EXPECT_EQ(WriteServerMapFile(map, stream, cMapFileForm{cern, lineSep}), kNoErr);
    std::int32_t size = 0;
    EXPECT_EQ(stream.GetSize(&size), kNoErr);
    // The length is passed because the stream's bytes carry no terminating zero.
    return std::string(static_cast<const char*>(stream.Bytes().Storage()),
                       static_cast<std::size_t>(size));
}

TEST(MapFileRead, LinesOfBothForms) {
    // Keywords match loosely: case, a longer word and the spelling "ploygon" are accepted, while
    // "ci" and "x" lines are dropped. CR, LF and CRLF all end a line. For the polygon 1,1 5,1 3,4,
    // h spans 1 to 5 and v 1 to 4, and the one-pixel margin gives 0,0,5,6. A circle takes a radius
    // or a second point: 60 - 50 = 10 is the same circle. Of two default lines the later one wins.
    struct Case {
        const char* text;
        const char* dump;
    } cases[] = {
        {"", ""},
        {"# comment\r\n\r\n   \n# more\n", ""},
        {"RECTANGLE u 1,2 3,4\nRect v 1,2 3,4\rrectangular w 1,2 3,4",
         "rect 2,1,4,3 u\nrect 2,1,4,3 v\nrect 2,1,4,3 w\n"},
        {"polygon a 1,1 5,1 3,4\nploygon b 1,1 5,1 3,4\nci x 1,2\nx y 1,2\n",
         "poly 0,0,5,6 a\npoly 0,0,5,6 b\n"},
        {"circle (50,50) 10 u\n", "circle 40,40,60,60 u\n"},
        {"circle u 50,50 60,50\n", "circle 40,40,60,60 u\n"},
        {"default a\nrect u 1,1 2,2\ndef b\n", "rect 1,1,2,2 u\ndefault b\n"},
        {"rect u\n", ""},                                 // a URL without coordinates
        {"rect (10,20) (30,40)\n", "rect 20,10,40,30\n"}, // coordinates without a URL
        {"rect\tu\t10,20\t30,40\n", "rect 20,10,40,30 u\n"},
        {"rect (1,2) (3,4) last", "rect 2,1,4,3 last\n"}, // no line end at the end
        {"rect last 1,2 3,4", "rect 2,1,4,3 last\n"},
        {"rect u 1,2 3,4 5\n", "rect 2,1,4,3 u\n"}, // a lone number is dropped
        {"rect u 1,2\n", "rect 0,0,0,0 u\n"},       // one point: bounds 0
        {"rect (1,2) (3,4) a(b,c)\n", "rect 2,1,4,3 a(b,c)\n"},
        // URLs that begin with digits are URLs, in either form.
        {"rect 404.html 10,20 30,40\n", "rect 20,10,40,30 404.html\n"},
        {"rect (10,20) (30,40) 404.html\n", "rect 20,10,40,30 404.html\n"},
        {"rect (-5,-6) (30,40) u\n", "rect -6,-5,40,30 u\n"},
        // Coordinates are held to the 16-bit range.
        {"rect u -99999,1 99999999999999999999,2\n", "rect 1,-32767,2,32767 u\n"},
        {"circle (0,0) 40000 u\n", "circle -32767,-32767,32767,32767 u\n"},
    };
    // A failed read yields "error" and its code, which matches none of the expected dumps.
    for (const Case& c : cases)
        EXPECT_EQ(ReadDump(c.text), c.dump) << c.text;
}

TEST(MapFileRead, LongFieldsAndEveryPrefix) {
    const std::string longUrl(3000, 'a');
    // A keyword of 404 characters still counts as rect, and the 3000-character URL must arrive
    // uncut.
    EXPECT_EQ(ReadDump("rect" + std::string(400, 'x') + " " + longUrl + " 1,2 3,4\n"),
              "rect 2,1,4,3 " + longUrl + "\n");
    // The 600-digit number stops at 32767 and becomes the left side; it stays there although the
    // right side is 3, since corners are not sorted.
    EXPECT_EQ(ReadDump("rect u " + std::string(600, '1') + ",2 3,4\n"), "rect 2,32767,4,3 u\n");

    // Every prefix of a mixed file reads without a fault.
    const std::string text =
        "# x\r\ncircle (50,50) 10 u\r\npoly v 1,1 5,1 3,4\rdefault w\nrect (1,2) (3,4) z";
    for (std::size_t n = 0; n <= text.size(); ++n) {
        // Starts as an error, so kNoErr has to come from the read.
        ResultCode result = ToResult(-1);
        ReadDump(text.substr(0, n), &result);
        EXPECT_EQ(result, kNoErr) << n;
    }
}

// A stream that fails after some bytes.
class cFailingStream : public cMemoryStream {
  public:
    cFailingStream(std::int32_t goodBytes, ResultCode code) : good_(goodBytes), code_(code) {}
    ResultCode ReadBytes(void* bytes, std::int32_t length) override {
        // The limit applies to the end of the request, which fails whole with nothing moved: with
        // 40 good bytes, at position 35 a request for 5 passes and one for 6 fails.
        if (GetPosition() + length > good_) return code_;
        return cMemoryStream::ReadBytes(bytes, length);
    }
    ResultCode WriteBytes(const void* bytes, std::int32_t length) override {
        if (GetPosition() + length > good_) return code_;
        return cMemoryStream::WriteBytes(bytes, length);
    }

  private:
    std::int32_t good_;
    ResultCode code_;
};

TEST(MapFile, StreamFailuresAreReturned) {
    cFailingStream reading(40, kIOErr);
    const std::string text = "rect u 1,2 3,4\nrect v 1,2 3,4\nrect w 1,2 3,4\n";
    // The qualified call goes round the override, which would refuse these 45 bytes against a
    // limit of 40.
    EXPECT_EQ(reading.cMemoryStream::WriteBytes(text.data(), static_cast<std::int32_t>(text.size())), kNoErr);
    cImageMap* map = nullptr;
    EXPECT_EQ(ReadServerMapFile(reading, &map), kIOErr);
    EXPECT_EQ(map, nullptr);

    std::unique_ptr<cMemoryStream> source(StreamOf(text + "default d\n"));
    ASSERT_EQ(ReadServerMapFile(*source, &map), kNoErr);
    // The map's four lines need more than 20 bytes, so the write must cross the limit and hand
    // back the stream's own code.
    cFailingStream writing(20, kDiskFullErr);
    EXPECT_EQ(WriteServerMapFile(*map, writing, cMapFileForm{}), kDiskFullErr);
    delete map;

    // A read that succeeds reads the whole map; one that fails says -108
    // and gives no map.
    const std::string whole = ReadDump(text);
    std::unique_ptr<cMemoryStream> again(StreamOf(text));
    // Each pass lets one more allocation through before the failure. Once the failure no longer
    // fires, the read has run undisturbed and the loop ends.
    for (int skip = 0; skip < 200; ++skip) {
        again->SetPosition(0);
        ResultCode result;
        bool fired;
        {
            // The inner block confines the failure to the read; Dump and the checks after it
            // allocate too. Fired() is asked while the object still exists.
            ScopedAllocationFailure failure(skip);
            result = ReadServerMapFile(*again, &map);
            fired = failure.Fired();
        }
        if (result == kNoErr) {
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(Dump(*map), whole) << skip;
        } else {
            // An error is accepted only if an allocation was really made to fail.
            EXPECT_TRUE(fired) << skip;
            EXPECT_EQ(result, kMemFullErr) << skip;
            EXPECT_EQ(map, nullptr) << skip;
        }
        delete map;
        map = nullptr;
        if (!fired) break;
    }
}

// The caller owns the map. A failed read is reported here and gives null.
cImageMap* MapOf(const std::string& text) {
    std::unique_ptr<cMemoryStream> stream(StreamOf(text));
    cImageMap* map = nullptr;
    EXPECT_EQ(ReadServerMapFile(*stream, &map), kNoErr);
    return map;
}

TEST(MapFileWrite, ExactLinesInBothForms) {
    std::unique_ptr<cImageMap> map(MapOf("rect u 10,20 30,40\ndefault w\n"));
    // The plain form puts the URL first and a space after each point, hence the space before the
    // line end. The cern form puts the URL last and has none.
    EXPECT_EQ(Written(*map, false), "rect u 10,20 30,40 \rdefault w\r");
    EXPECT_EQ(Written(*map, true), "rect (10,20) (30,40) u\rdefault w\r");
    EXPECT_EQ(Written(*map, false, 2), "rect u 10,20 30,40 \r\ndefault w\r\n");
    EXPECT_EQ(Written(*map, false, 3), "rect u 10,20 30,40 \ndefault w\n");
    // 1 is CR, 2 CRLF and 3 LF; an unknown value such as 9 falls back to CR.
    EXPECT_EQ(Written(*map, false, 9), "rect u 10,20 30,40 \rdefault w\r");

    // The preferences decide when the caller does not: read at each write.
    {
        cScopedPreferences preferences;
        // Calls the overload without a form. A new stream for each call keeps the outputs apart
        // while the preferences change in between.
        auto written = [&] {
            cMemoryStream stream;
            EXPECT_EQ(WriteServerMapFile(*map, stream), kNoErr);
            std::int32_t size = 0;
            EXPECT_EQ(stream.GetSize(&size), kNoErr);
            return std::string(static_cast<const char*>(stream.Bytes().Storage()),
                               static_cast<std::size_t>(size));
        };
        EXPECT_EQ(written(), "rect u 10,20 30,40 \ndefault w\n"); // a fresh profile
        preferences.isCern = 1;
        preferences.lineSep = kLineSepCRLF;
        EXPECT_EQ(written(), "rect (10,20) (30,40) u\r\ndefault w\r\n");
        preferences.isCern = 0;
        preferences.lineSep = kLineSepCR;
        EXPECT_EQ(written(), "rect u 10,20 30,40 \rdefault w\r");
    }

    std::unique_ptr<cImageMap> circle(MapOf("circle (50,50) 10\n"));
    EXPECT_EQ(Written(*circle, true), "circle (50,50) 10 ?\r");
    // The plain form has no radius, so it gives a point on the circle, 10 below the centre: 50,60
    // with horizontal first. "?" stands in for the missing URL.
    EXPECT_EQ(Written(*circle, false), "circle ? 50,50 50,60 \r");
    std::unique_ptr<cImageMap> poly(MapOf("poly p 1,1 5,1 3,4\n"));
    EXPECT_EQ(Written(*poly, true), "poly (1,1) (5,1) (3,4) p\r");

    // URLs that would not read back as one URL field.
    cImageMap odd;
    cImageMapArea area;
    const char* urls[] = {"a b", "404", "(x)", "12,y", "404.html"};
    for (const char* url : urls) {
        // The points and link from the previous round now belong to odd, so the area has to start
        // afresh before it gets new ones.
        area.Init(kAreaRect);
        cPointList* points = new cPointList;
        EXPECT_EQ(points->Append({1, 1}), kNoErr);
        EXPECT_EQ(points->Append({2, 2}), kNoErr);
        EXPECT_EQ(area.SetPoints(points, false), kNoErr);
        EXPECT_EQ(area.SetUrl(TestLink(url)), kNoErr);
        EXPECT_EQ(odd.AppendArea(area), kNoErr);
    }
    // A space becomes %20. When the field could pass for a coordinate, its first character is
    // escaped: "4" to %34, "(" to %28, "1" to %31. "404.html" already reads as a URL and stays as
    // it is.
    EXPECT_EQ(
        Written(odd, false, 3),
        "rect a%20b 1,1 2,2 \nrect %3404 1,1 2,2 \nrect %28x) 1,1 2,2 \nrect %312,y 1,1 2,2 \n"
        "rect 404.html 1,1 2,2 \n");
}

TEST(MapFileWrite, EitherFormReadsBack) {
    const std::string text =
        "rect a 10,20 30,40\ncircle b 50,50 50,60\npoly c 1,1 5,1 3,4\nrect 404.html 1,1 2,2\n"
        "rect (-3,-4) (5,6)\ndefault home.html\n";
    std::unique_ptr<cImageMap> map(MapOf(text));
    for (bool cern : {false, true}) {
        for (std::uint8_t lineSep : {1, 2, 3}) {
            std::unique_ptr<cImageMap> back(MapOf(Written(*map, cern, lineSep)));
            // Both sides are dumps, so the comparison covers shapes, bounds, URLs and the default,
            // but not the polygon's individual corners.
            std::string want = Dump(*map);
            want.replace(want.find("rect -4,-3,6,5"), 14,
                         "rect -4,-3,6,5 ?"); // no URL comes back as "?"
            // The cast prints the separator as a number; a uint8_t would go out as a character.
            EXPECT_EQ(Dump(*back), want) << cern << " " << int(lineSep);
        }
    }
}

} // namespace
