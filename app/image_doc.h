// PImageDoc: the document of an image window. The picture and its edited
// settings are the image view's; the document names the window, decides
// what a save must write (the GIF only when its transparency or interlace
// changed, the map file beside it only when the hotspots did), writes both
// so that a failure leaves the old files as they were, and reverts.
// A GIF or JPEG keeps its own file; any other picture becomes an untitled
// GIF. cImageWindow is the frame of image windows (template 556).
#pragma once
#include <cstdint>

#include "app/common_doc.h"
#include "app/common_window.h"
#include "toolbox/result.h"

class ImageView;
class cImageMap;
class cPictureRef;

class PImageDoc : public PCommonDoc {
public:
    PImageDoc();
    ~PImageDoc() override;

    ImageView* View() const { return view_; }
    void SetView(ImageView* view) { view_ = view; }

    // Loads the file's picture; throws the code without showing it.
    void OpenURL(const unsigned char* path);
    // Takes a use of a loaded picture; a failure is shown and thrown.
    void OpenPicture(cPictureRef* picture);
    cPictureRef* GetImage() const;

    bool GetPathSpec(unsigned char* path) override;
    // Shows and throws a failure code.
    void Save(const unsigned char* path) override;
    void SaveAs(const unsigned char* path);
    void Revert() override;
    ResultCode WriteGif(const unsigned char* path);

    std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                 unsigned char* itemText) override;
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override;
    // In place, or as a new GIF whose name the user gives when the picture
    // has no file of its own (its URL may still name the bitmap it came
    // from, which is never written).
    bool DoFileSave() override;

    // Whether the document has no file of its own (a GIF must be chosen).
    bool IsUntitled() const { return GetPathName().empty(); }

private:
    void SetTitleAfterOpen();
    // The GIF (when asked) and the map file (write, delete or leave), so
    // that after a failure both files are as they were.
    ResultCode WriteFiles(const unsigned char* gifPath, bool writeGif, bool touchMap, const cImageMap* map);

    ImageView* view_ = nullptr;  // the frame owns it
};

class cImageWindow : public PCommonWindow {
public:
    explicit cImageWindow(platform::MainWindow& main) : PCommonWindow(main) {}
    void ShowTitle(const std::string& title) override { SetTitle(title); }
    void ActivateView(PCommonView* view) override { SetActiveView(view); }
    const platform::CommandMap* GetCommandMap() const override;
    void OnDestroy() override;
};

// The image template's frame factory: the frame, the view and the
// document's link to both; none when either cannot be made.
platform::ChildWindow* MakeImageWindow(platform::Document& document);
