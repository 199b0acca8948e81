// Flavors in MIME data, shared by the clipboard and drags: the clipboard
// forms of toolbox/clipboard.h in Windows-1252 inside, MIME types outside.
#pragma once
#include <cstdint>
#include <string>

#include <QStringList>

class QMimeData;

namespace platform {

bool MimeGetFlavor(const QMimeData* data, std::uint32_t flavor, std::string* block);
bool MimePutFlavor(QMimeData* data, std::uint32_t flavor, const std::string& block);
// The MIME types a flavor is written as.
QStringList MimeTypesOfFlavor(std::uint32_t flavor);

}  // namespace platform
