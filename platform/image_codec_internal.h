// Helpers the codec files share; not for use outside platform/.
#pragma once
#include <string>
#include <vector>

#include "platform/image_codec.h"

namespace platform {

ImageStatus StatusFromErrno(int error, bool writing);
// The whole regular file; a folder gives kIoError.
ImageStatus ReadWholeFile(const std::string& path, AllocationCheck check,
                          std::vector<unsigned char>* bytes);

} // namespace platform
