// Server-side image map files: the text file beside an image by which a Web
// server turns a click on the image into a URL. One line per area, plus an
// optional default line, in either of the two common server forms:
//
//   CERN  rect (10,20) (30,40) u    circle (50,50) 10 u    poly (1,1) (5,1) (3,4) u
//   NCSA  rect u 10,20 30,40        circle u 50,50 60,50   poly u 1,1 5,1 3,4
//         default w
//
// The reader takes both forms, mixed in one file too, with lines ended by
// CR, LF or CR LF; "#" starts a comment line. The writer writes one form
// with the line end it is told.
#pragma once
#include <cstdint>

#include "elements/image_map.h"
#include "toolbox/result.h"
#include "toolbox/stream.h"

// The out map is null first; on success it receives a new map owned by the
// caller (an empty one for a file without areas). A stream failure other
// than the end of the data is returned, and no map is given out.
ResultCode ReadServerMapFile(cStream& stream, cImageMap** map);

// The form to write, taken by the caller from the preferences: "Is CERN" and
// "Line sep" (1 CR, 2 CR LF, 3 LF; any other value counts as CR).
struct cMapFileForm {
    bool cern = false;
    std::uint8_t lineSep = 1;
};

// Every area in order, then the default line. An area without a link is
// written with the URL "?". Blanks, tabs and line ends inside a URL are
// written as %20, %09, %0D and %0A, and a URL that would read as
// coordinates has its first byte escaped the same way, so that the file reads
// back as written. The first failing write's code is returned.
ResultCode WriteServerMapFile(const cImageMap& map, cStream& stream, const cMapFileForm& form);
// The form the preferences ask for at the time of the call: "Is CERN" (not 0:
// CERN) and "Line sep", the defaults when no store is installed.
cMapFileForm MapFileFormFromPreferences();
// Writes in the form the preferences ask for now.
ResultCode WriteServerMapFile(const cImageMap& map, cStream& stream);

class cMapFileReader {
  public:
    explicit cMapFileReader(cStream& stream) : stream_(stream) {}
    ResultCode Read(cImageMap** map);

  private:
    enum class Kind { kNone, kDefault, kArea };

    ResultCode ReadLine(cImageMap& map);
    // -39 at the end of the data; the end then counts as a line end.
    ResultCode Next(unsigned char* byte);
    void PutBack();
    ResultCode SkipSeparators(unsigned char* byte);
    ResultCode SkipLine();
    bool FirstFieldIsCoordinates();
    ResultCode ReadPoints(cImageMapArea& area);
    ResultCode ReadUrl(Kind kind, cImageMap& map, cImageMapArea& area);

    cStream& stream_;
    bool atEnd_ = false; // the last read found the end: nothing to put back
};
