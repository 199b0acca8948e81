// The workspace file's content: which managed windows were open at exit and
// where they stood. The file is a compound file holding the one stream
// "WrkSpcSettings.dat"; the stream is a run of entries, each
//   index (from 0), class GUID (16 bytes), n, the n bytes of the window's
//   state record, the window's placement record (32 or 48 bytes),
// then the end marker 0xFFFFFFFF (all numbers 32-bit little-endian).
//
// The stream is made and taken apart whole in memory. A stream is read and
// checked to its end marker before any window is made from it, so a damaged
// file restores nothing rather than part of a workspace and then garbage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/class_guid.h"
#include "app/placement_record.h"

inline constexpr char kWorkspaceStreamName[] = "WrkSpcSettings.dat";
inline constexpr std::uint32_t kWorkspaceEndMarker = 0xFFFFFFFF;
// Far beyond any real workspace; a bigger stream is taken as damage.
inline constexpr std::size_t kMaxWorkspaceStream = 1024 * 1024;
inline constexpr std::uint32_t kMaxWorkspaceRecord = 64 * 1024;

struct cWorkspaceEntry {
    cClassGuid classGuid;
    std::vector<unsigned char> state;      // the window's state record
    std::vector<unsigned char> placement;  // its placement record as written
    cPlacementRecord where;                // the same, read (set by the decoder)
};

// The stream for the entries in their order; an entry without a state
// record is not saved and takes no index.
std::vector<unsigned char> EncodeWorkspaceStream(const std::vector<cWorkspaceEntry>& entries);

// Every entry of the stream, or false (and no entries) for a damaged one:
// longer than kMaxWorkspaceStream, a state record longer than
// kMaxWorkspaceRecord, an entry cut short or no end marker. An index of
// 0x7F7F7F7F ends the entries as the end marker does. What follows the end
// is not looked at.
bool DecodeWorkspaceStream(const unsigned char* bytes, std::size_t size, std::vector<cWorkspaceEntry>& entries);

// $XDG_CONFIG_HOME/quillet/QuilletSettings.hws.
std::string WorkspaceFilePath();

// The workspace file at a path.
class cWorkspaceStorage {
public:
    enum class LoadStatus {
        kLoaded,
        kNone,     // no file: a first run
        kRefused,  // a file that is not a sound workspace
    };

    explicit cWorkspaceStorage(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    LoadStatus Load(std::vector<cWorkspaceEntry>& entries) const;
    // Replaces the file; on a failure the old one stays and one line goes to
    // standard error (saving happens while the program closes: there is
    // nobody to ask). No entries and no file leaves the disk alone.
    bool Save(const std::vector<cWorkspaceEntry>& entries) const;

private:
    std::string path_;
};
