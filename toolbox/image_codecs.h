// The picture files the program reads and writes: GIF and JPEG files, Windows
// bitmap files, and packed device-independent bitmaps on byte streams (the
// "PICT" flavor of the clipboard and of drags). A decoded picture is the
// platform's pixel record (platform/image_codec.h), from which the drawing
// layer makes offscreen images.
//
// -5623 means the file is not in the decoder's format, or is damaged or
// truncated: the picture cache then tries the other decoder. A failed read
// leaves the image empty; a failed write leaves the old file untouched.
#pragma once
#include "platform/image_codec.h"
#include "toolbox/color.h"
#include "toolbox/result.h"
#include "toolbox/stream.h"

using cPixelImage = platform::PixelImage;

// What a GIF says besides its pixels. The transparent colour is the colour
// table's entry at the transparent index, and is the image's background
// colour; without transparency it is white.
struct cGifInfo {
    bool interlaced = false;
    bool transparent = false;
    cRgbColor transparentColor = kWhiteColor;
};

// Paths are length-prefixed, in the program's own bytes.
ResultCode ReadGifFile(const unsigned char* path, cPixelImage* image, cGifInfo* info);
ResultCode ReadJpegFile(const unsigned char* path, cPixelImage* image);
// A .bmp file: its 14-byte file header (which must begin "BM"), then a packed
// bitmap. An open failure gives the file's code (-43, -54, ...).
ResultCode ReadDibFile(const unsigned char* path, cPixelImage* image);
// A packed bitmap from the stream's position to its end; the stream is left
// at its end. The bytes of a memory stream are read where they lie.
ResultCode ReadDibStream(cStream& stream, cPixelImage* image);
// Header, colour table (none: 32 bits per pixel) and bits; -108 when the
// image has no pixels; stream failures as they come.
ResultCode WriteDibStream(const cPixelImage& image, cStream& stream);

// With the transparent flag the palette entry nearest the colour becomes
// transparent. -108 when the image has no pixels or memory runs out; the
// file's code (-34, -54, -43, -36) when it cannot be written.
ResultCode WriteGifFile(const cPixelImage& image, const cRgbColor& transparentColor,
                        bool transparent, bool interlace, const unsigned char* path);

// Start and stop hooks; the libraries need no set-up.
ResultCode ImageCodecsStartup();
void ImageCodecsShutdown();

ResultCode ResultFromImageStatus(platform::ImageStatus status);
