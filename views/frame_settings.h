// cFrameSettings: new values for one frame of a frame set (its source, name,
// scrolling, margins, resizability, its size and the size of the frame set
// around it), each field marked in a change mask. cFrameSettingsAction
// ("frms") applies a record to the frame and keeps the frame's values for the
// same fields before the change, so that Undo puts them back.
#pragma once
#include <cstdint>
#include <memory>

#include "toolbox/pstring.h"
#include "views/action.h"

class PPageView;

inline constexpr std::uint32_t kActionFrameSettings = MakeFourCC("frms");

// Mask bits (0x01 is not used).
inline constexpr std::uint32_t kFrameSettingSource = 0x02;
inline constexpr std::uint32_t kFrameSettingName = 0x04;
inline constexpr std::uint32_t kFrameSettingScrolling = 0x08;
inline constexpr std::uint32_t kFrameSettingMargins = 0x10;
inline constexpr std::uint32_t kFrameSettingResizable = 0x20;
inline constexpr std::uint32_t kFrameSettingFrameSize = 0x40;
inline constexpr std::uint32_t kFrameSettingFrameSetSize = 0x80;

class cFrameSettings {
public:
    // The fields of the mask count as set from the start, with the values a
    // frame has by default.
    explicit cFrameSettings(std::uint32_t mask = 0) : mask_(mask) { source_[0] = 0; }

    std::uint32_t Mask() const { return mask_; }

    // Each setter marks its field; each getter answers false, its outputs
    // untouched, for a field not marked.
    void SetSource(const unsigned char* path);  // length-prefixed; empty: no source
    bool GetSource(unsigned char* path) const;
    // Length-prefixed; a null name clears it.
    void SetName(const unsigned char* name);
    // The name's bytes (length-prefixed), null when there is none.
    bool GetName(const unsigned char** name) const;
    void SetScrolling(std::int32_t scrolling);
    bool GetScrolling(std::int32_t& scrolling) const;
    void SetMargins(std::int16_t width, std::int16_t height);
    bool GetMargins(std::int16_t& width, std::int16_t& height) const;
    void SetResizable(std::uint8_t resizable);
    bool GetResizable(std::uint8_t& resizable) const;
    void SetFrameSize(double size, bool relative);
    bool GetFrameSize(double& size, bool& relative) const;
    void SetFrameSetSize(double size, bool relative);
    bool GetFrameSetSize(double& size, bool& relative) const;

private:
    std::uint32_t mask_;
    Str255 source_;
    std::unique_ptr<unsigned char[]> name_;
    std::int32_t scrolling_ = -1;
    std::int16_t marginWidth_ = -1, marginHeight_ = -1;
    std::uint8_t resizable_ = 1;
    double frameSize_ = 100.0;
    bool frameRelative_ = true;
    double frameSetSize_ = 100.0;
    bool frameSetRelative_ = true;
};

// Whether the frame already shows the source: for an empty path, that the
// frame has no page file of its own; otherwise that its page file names the
// same file.
bool FrameHasSource(const PPageView& view, const unsigned char* path);

class cFrameSettingsAction : public cAction {
public:
    // Takes the record over and notes the frame's current values for the
    // fields it marks.
    cFrameSettingsAction(PPageView* view, std::unique_ptr<cFrameSettings> settings);

    ResultCode Do() override;
    ResultCode Undo() override;
    ResultCode Redo() override { return Undo(); }

    // The frame's current values into a record, for the fields it marks.
    void SnapshotCurrent(cFrameSettings& record) const;
    // Null only when memory ran out.
    const cFrameSettings* NewSettings() const { return new_.get(); }
    const cFrameSettings* OldSettings() const { return old_.get(); }

private:
    void ApplyFrameSize();
    void ApplyFrameSetSize();
    // True when the frame loaded another page.
    bool ApplySource();

    PPageView* view_;
    std::unique_ptr<cFrameSettings> new_;
    std::unique_ptr<cFrameSettings> old_;
    // The first Do follows its caller's save question; Undo and Redo ask
    // about a page edited since.
    bool askToSave_ = false;
};
