// The clipboard as the engine sees it: flavors named by four-character
// types, each with a clipboard format and a form of its data there, and
// sessions through which one operation reads or writes the clipboard.
//
// The block forms are pure byte functions, the same for the clipboard and
// for drags: text-like flavors carry a final NUL outside, "pxap" states its
// size inside, "hfs " is a dropped-files block outside and a 268-byte file
// record inside. Every length read from outside data is bounded by the bytes
// that are there.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/fourcc.h"
#include "toolbox/result.h"

inline constexpr FourCC kFlavorTextKind = MakeFourCC("TEXT");
inline constexpr FourCC kFlavorUrl = MakeFourCC("URLD");
inline constexpr FourCC kFlavorFile = MakeFourCC("hfs ");
inline constexpr FourCC kFlavorPictureKind = MakeFourCC("PICT");
inline constexpr FourCC kFlavorValuesKind = MakeFourCC("VALU");
inline constexpr FourCC kFlavorApplet = MakeFourCC("pxap");
inline constexpr FourCC kFlavorPrivate = MakeFourCC("dnky");

// Clipboard formats: the three standard ones keep their platform numbers;
// registered names are numbered from 0xC000 in the order they are first
// asked for.
inline constexpr std::uint32_t kFormatText = 1;
inline constexpr std::uint32_t kFormatBitmap = 8;
inline constexpr std::uint32_t kFormatFiles = 15;

void RegisterFlavorFormats();
std::uint32_t FlavorTypeToClipboardFormat(FourCC flavor);
// 0 for a format that is no flavor.
FourCC ClipboardFormatToFlavorType(std::uint32_t format);
// The registered name of a format; empty for a standard or unknown one.
std::string ClipboardFormatName(std::uint32_t format);
std::uint32_t RegisterClipboardFormat(std::string_view name);

// The 268-byte file record of "hfs ".
inline constexpr std::int32_t kFileRecordSize = 268;
inline constexpr std::int32_t kFilesBlockHeader = 20;

// The block in its outside form. -108 when memory runs out; -50 for an
// "hfs " record whose length byte runs past the record.
ResultCode PrepareFlavorBlock(FourCC flavor, std::string_view programForm, std::string* block);
// The program form of an outside block: text-like flavors up to their first
// NUL; "pxap" its stated size, which must lie inside the block (-102
// otherwise); "hfs " the record of the first file, refused (-102) when the
// path does not fit the record or the list runs past the block.
ResultCode MeasureFlavorBlock(FourCC flavor, std::string_view block, std::string* programForm);
bool IsTextLikeFlavor(FourCC flavor);

// One clipboard operation. Sessions nest; the outermost one hands the
// content written during it to the platform when it ends, so that other
// programs see one change.
class cClipboardSession {
  public:
    cClipboardSession() = default;
    ~cClipboardSession();
    cClipboardSession(const cClipboardSession&) = delete;
    cClipboardSession& operator=(const cClipboardSession&) = delete;

    // True when the clipboard was already open.
    bool Open();
    ResultCode Empty();
    ResultCode PutFlavor(std::int32_t size, FourCC flavor, const void* bytes);
    // The flavor's program form; -102 when absent, -108 when memory runs out.
    ResultCode GetFlavor(FourCC flavor, std::string* bytes);
    bool GetFlavorSize(FourCC flavor, std::int32_t* size);
    bool HasFlavor(FourCC flavor);
    std::uint32_t GetChangeCount();

  private:
    bool opened_ = false;
};

bool ClipboardHasFlavor(FourCC flavor);
