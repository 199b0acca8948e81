// JPEG reading on libjpeg-turbo, from the file's bytes in memory.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/image_codec.h"

namespace platform {
namespace {

// The library reports fatal errors through error_exit, which must not
// return: it jumps back to the decoder with the reason kept.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool outOfMemory = false;
    bool dataEnded = false;
};

[[noreturn]] void OnFatal(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    manager->outOfMemory = info->err->msg_code == JERR_OUT_OF_MEMORY;
    std::longjmp(manager->jump, 1);
}

// Warnings are not printed. Running out of data is one: the library would
// go on with grey rows, which would be a wrong picture shown as right.
void OnMessage(j_common_ptr info, int level) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) manager->dataEnded = true;
}

void Silent(j_common_ptr) {}

// Kept apart from objects with destructors, which longjmp would skip.
ImageStatus Decode(const unsigned char* bytes, unsigned long size, AllocationCheck check,
                   PixelImage* image) {
    jpeg_decompress_struct info{};
    ErrorManager manager;
    info.err = jpeg_std_error(&manager.base);
    manager.base.error_exit = OnFatal;
    manager.base.emit_message = OnMessage;
    manager.base.output_message = Silent;
    if (setjmp(manager.jump)) {
        jpeg_destroy_decompress(&info);
        image->Clear();
        return manager.outOfMemory ? ImageStatus::kOutOfMemory : ImageStatus::kNotReadable;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, size);
    ImageStatus status = ImageStatus::kOk;
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) status = ImageStatus::kNotReadable;
    // Ink colours would need a colour profile to look right: refused.
    if (status == ImageStatus::kOk &&
        (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK ||
         info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxImageSide ||
         info.image_height > kMaxImageSide || manager.dataEnded))
        status = ImageStatus::kNotReadable;
    // Every 8 x 8 block of a component costs the entropy coder at least a
    // bit, so the bytes after the header bound the pixels they can carry: a
    // header that claims more is a damaged file, refused before the picture
    // is allocated.
    if (status == ImageStatus::kOk &&
        static_cast<std::uint64_t>(info.image_width) * info.image_height >
            (static_cast<std::uint64_t>(info.src->bytes_in_buffer) + 1) * 8 * 64)
        status = ImageStatus::kNotReadable;
    if (status == ImageStatus::kOk && !image->Allocate(static_cast<int>(info.image_width),
                                                       static_cast<int>(info.image_height), check))
        status = ImageStatus::kOutOfMemory;
    if (status == ImageStatus::kOk) {
        // Bytes blue, green, red, alpha: little-endian 0xAARRGGBB words.
        info.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&info);
        if (info.output_width != static_cast<JDIMENSION>(image->width) ||
            info.output_height != static_cast<JDIMENSION>(image->height) ||
            info.output_components != 4) {
            status = ImageStatus::kNotReadable;
        }
        while (status == ImageStatus::kOk && info.output_scanline < info.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(
                image->pixels.get() +
                static_cast<std::size_t>(info.output_scanline) * image->width);
            if (jpeg_read_scanlines(&info, &row, 1) != 1 || manager.dataEnded)
                status = ImageStatus::kNotReadable;
        }
        if (status == ImageStatus::kOk) jpeg_finish_decompress(&info);
        if (manager.dataEnded) status = ImageStatus::kNotReadable;
    }
    jpeg_destroy_decompress(&info);
    if (status != ImageStatus::kOk) {
        image->Clear();
        return status;
    }
    image->format = ImageFormat::kJpeg;
    return ImageStatus::kOk;
}

} // namespace

ImageStatus DecodeJpeg(const void* bytes, std::size_t size, AllocationCheck check,
                       PixelImage* image) {
    image->Clear();
    if (!bytes || size == 0 || size > 0xFFFFFFFFu) return ImageStatus::kNotReadable;
    return Decode(static_cast<const unsigned char*>(bytes), static_cast<unsigned long>(size), check,
                  image);
}

} // namespace platform
