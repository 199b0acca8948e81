// The download commands: File > Download Remote File... (25779) on the main
// window, Download Statistics (25796) on page windows.
#pragma once
#include <cstdint>

namespace platform {
class CommandMap;
}

inline constexpr std::uint32_t kDownloadRemoteFileCommand = 25779;
inline constexpr std::uint32_t kDownloadStatisticsCommand = 25796;

// Asks for a URL and downloads it (the save dialog comes next).
void RunDownloadRemoteFile();
void AddDownloadFileCommand(platform::CommandMap& map);
void AddDownloadStatsCommand(platform::CommandMap& map);
