// PHtmlDoc: the document of every HTML window, a page (kind 1), a source
// window on a page (kind 2) or a frame set (kind 4). It keeps no text of
// its own: the text is in its page view's engine and the file is the
// shared cPageFile, of which it holds one reference. Init reads the source
// into the view, shares the view of a page already open on the same path,
// and makes the page file; a failure is shown where it arises and thrown
// as a cThrownResult with its shown flag set.
//
// cTextDoc is the concrete document of the page template (555); its frame
// and view are made by MakePageWindow, the one place that decides what
// window a page lives in.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/common_doc.h"
#include "app/common_window.h"
#include "app/text_frame.h"
#include "app/vector_frame.h"
#include "toolbox/result.h"

class cFrameCell;
class cFrameSetGrid;
class cPageFile;
class PFramePane;
class cNoFramesWindow;
class cTextView;
class PPageView;

// View codes a document asks its frame for.
inline constexpr std::uint32_t kPageViewCode = 200;
inline constexpr std::uint32_t kSourceViewCode = 202;
inline constexpr std::uint32_t kFrameSetViewCode = 203;
inline constexpr std::uint32_t kNoFramesViewCode = 209;

inline constexpr std::uint32_t kTogglePreviewCommand = 60000;

std::uint32_t ViewCodeForKind(std::uint32_t kind);

class cAction;

// Saving: while false, a frame set's Save leaves its frames alone (its close
// question has just handled them).
inline bool gSaveFramesWithFrameSet = true;
// Raised while a changed document is being asked about; the views defer
// their activation work while it is above 0.
inline int gSaveQuestions = 0;

// The document's commands (the framework's File Save and Save As among
// them).
inline constexpr std::uint32_t kFileSaveCommand = 57603;
inline constexpr std::uint32_t kFileSaveAsCommand = 57604;
inline constexpr std::uint32_t kRevertCommand = 25783;
inline constexpr std::uint32_t kPreviewInBrowserCommand = 25795;
inline constexpr std::uint32_t kSaveFrameCommand = 25782;
inline constexpr std::uint32_t kRevertFrameCommand = 25784;
inline constexpr std::uint32_t kNoFramesPageCommand = 25883;

class PHtmlDoc : public PCommonDoc {
public:
    PHtmlDoc();
    ~PHtmlDoc() override;

    // Sets the document up for the kind from the source path (none for a
    // new, empty one). Throws cThrownResult (already shown) when the
    // source cannot be read.
    virtual void Init(const unsigned char* source, std::uint32_t kind);
    // An existing frame gets a new view code.
    virtual void ViewCodeChanged(std::uint32_t) {}

    // Holds the page file (one reference), never a temporary one; the
    // document's view follows it.
    void SetPageFile(cPageFile* file);
    cPageFile* PageFile() const { return pageFile_; }
    bool GetPathSpec(unsigned char* path) override;
    bool IsModified() const override;
    // The page view of the document's window (a frame set's active frame).
    PPageView* PageView() const;
    // A frame set's NOFRAMES page, shown in the no-frames window; none for
    // other documents.
    PPageView* NoFramesView() const;
    cNoFramesWindow* NoFramesWindow() const { return noFrames_; }
    void NoFramesWindowGone() { noFrames_ = nullptr; }

    // ---- Frame sets (app/frame_set_doc.cpp) ----
    // The frames of the grid in the root pane, each loading its SRC. A
    // failure is shown and thrown (shown).
    void LoadFrameSet(const unsigned char* source, PFramePane& root, cFrameSetGrid& grid);
    // kept: the same FRAMESET as the document keeps it, whose cells the
    // frames remember.
    ResultCode BuildFrameSet(const unsigned char* source, PFramePane& pane, cFrameSetGrid& grid,
                             cFrameSetGrid* kept = nullptr);
    // Every frame with a page file reads it; a failing one is reported and
    // left empty, the others still load.
    void LoadFrames(PFramePane& root);
    // The frame of that name (length-prefixed), compared without case.
    PPageView* FindFrameByName(const unsigned char* name) const;
    // The root pane of the document's frame, or null.
    PFramePane* FrameSetRoot() const;
    // The FRAMESET a frame-set file was read with, kept so that an
    // untouched set is written back as read; none for other documents.
    const cFrameSetGrid* FrameSetGrid() const { return keptGrid_.get(); }
    // Whether the writer still gets the kept grid: until the first edit of
    // the set (a split, a moved border, frame settings, a frame removed or
    // given a file it did not have), after which the panes describe it.
    bool WritesKeptGrid() const { return keptGrid_ && keptGridInUse_; }
    void DropKeptGrid() { keptGridInUse_ = false; }
    // A frame left the set.
    void FrameRemoved(const PPageView* view);
    // The FRAMESET grid for the frame-set page written at path (SRCs
    // relative to it, which must exist): the kept grid, or root's; the kept grid's SRCs are its own again once the
    // holder goes. The holder is a fresh one.
    class cFrameSetText {
    public:
        cFrameSetText() = default;
        ~cFrameSetText();
        cFrameSetText(const cFrameSetText&) = delete;
        cFrameSetText& operator=(const cFrameSetText&) = delete;
        const cFrameSetGrid* Grid() const { return grid_; }

    private:
        friend class PHtmlDoc;
        struct Swap {
            cFrameCell* cell;
            char* src;
            std::int32_t length;
        };
        const cFrameSetGrid* grid_ = nullptr;
        std::unique_ptr<cFrameSetGrid> built_;
        std::vector<Swap> swaps_;
    };
    ResultCode MakeFrameSetText(PFramePane* root, const unsigned char* path, cFrameSetText& text);
    // The frame-set page needs writing: the set itself or its NOFRAMES page
    // changed (a frame's own edits go to the frame's file).
    bool FrameSetPageNeedsWriting() const;

    // A frame-set change: the window's last action gives way; with doIt
    // the action is performed first (a failure is shown and the action
    // deleted), else it is kept as the window's last action. Either way
    // the document reads as modified.
    void PostAction(cAction* action, bool doIt);

    // Command 60000: every view of the window switches between editing and
    // the read-only preview.
    void TogglePreview();
    bool Previewing() const { return previewing_; }

    void Revert() override;
    // Writes the document to the path, or in place without one. A failure
    // is shown once and thrown as a cThrownResult (shown); the file on disk
    // and the document's name, file and modified state are then as before.
    void Save(const unsigned char* path) override;
    // One page view's text into the file at path, replacing it whole.
    ResultCode WritePage(PPageView* view, const unsigned char* path);
    // The frame-set page: the FRAMESET of the set under the root pane (or
    // the kept grid), then the NOFRAMES page of the no-frames view.
    ResultCode WriteFrameSetPage(PFramePane* root, const unsigned char* path);
    // The view and every document of the new page file take it; their
    // views count from 0, and a source window is rewritten.
    void AdoptNewPageFile(PPageView* view, cPageFile* file);
    // The close question; true to go on closing. Mode 1 asks about each
    // changed frame of a frame set.
    bool SaveModified(int mode);
    using PCommonDoc::SaveModified;
    // Saves when untitled or changed, then hands the file to the browser.
    void PreviewInBrowser();
    std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                 unsigned char* itemText) override;
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override;

    // Saving a frame's page
    // Writes the view's page into its page file; with ask, only after the
    // user agreed; keepTemporary leaves a temporary page file temporary.
    ResultCode SaveFrame(PPageView* view, bool ask, bool keepTemporary);
    // Every frame with changes, in frame order, through SaveFrame; the
    // first non-zero code ends the walk.
    ResultCode SaveFrameIfChanged(bool ask);

protected:
    // The frame window that shows a view of the code.
    virtual PCommonWindow* GetFrameForViewCode(std::uint32_t code) = 0;

private:
    cPageFile* ReadSource(const unsigned char* source);
    void BuildViews(const unsigned char* source, cPageFile* shared);
    void DetachFromTextFile(const unsigned char* source);

    void BuildFrameSetViews(const unsigned char* source);
    // An untitled frame set: two empty frames side by side and an empty
    // NOFRAMES page.
    void BuildNewFrameSetViews();

    cPageFile* pageFile_ = nullptr;
    bool previewing_ = false;
    cNoFramesWindow* noFrames_ = nullptr;
    bool missingFrameReported_ = false;
    // The reader's FRAMESET, where it was read from, and the cell each
    // frame was built from.
    std::unique_ptr<cFrameSetGrid> keptGrid_;
    bool keptGridInUse_ = false;
    unsigned char keptGridPath_[256] = {0};
    std::vector<std::pair<const PPageView*, cFrameCell*>> frameCells_;
};

class cTextDoc : public PHtmlDoc {
public:
    // The close question; a failed save keeps the window.
    bool SaveModified() override;
    // Before a changed frame of a frame set is saved: 1 save (with the path
    // in `path`), 2 cancel, 3 do not save. With ask the user is asked
    // first; a frame without a file is named in "Save Frame As"
    // (app/save_frame_prompt.cpp).
    virtual int PromptSaveFrame(PPageView* view, bool ask, unsigned char* path);
    void ViewCodeChanged(std::uint32_t code) override;
    void MakeFrameSetView() { ViewCodeChanged(kFrameSetViewCode); }

protected:
    PCommonWindow* GetFrameForViewCode(std::uint32_t code) override;
};

// The window of a page, source window or frame set: a managed child frame
// of the page window class with menu 555 and one text view.
class cPageWindow : public cTextFrame {
public:
    explicit cPageWindow(platform::MainWindow& main);
    ~cPageWindow() override;

    cTextView* View() const { return view_; }
    // Kept out of the workspace, and matching as any managed window does,
    // until page windows reopen from their state records.
    StateRecord GetState() override { return CVectorFrame::GetState(); }
    bool Match(const StateRecord* record, std::uint32_t flags) override { return CVectorFrame::Match(record, flags); }
    void ShowTitle(const std::string& title) override { SetTitle(title); }
    // Page commands reach the page view first.
    platform::CommandTarget* ActiveViewTarget() override;
    const platform::CommandMap* GetCommandMap() const override;

    // The document goes with the window, before the view it shows.
    void OnDestroy() override;
    // Asks to save a changed page first; Cancel keeps the window.
    void OnClose() override;

    // The window's view becomes the one frame of a new frame-set view
    // filling the client area; false (nothing changed) without memory.
    bool MakeFrameSetRoot();

protected:
    friend platform::ChildWindow* MakePageWindow(platform::Document& document);
    cTextView* view_ = nullptr;  // the frame's client view
};

// The NOFRAMES page of a frame set: a page window shown minimised that
// Close only minimises. It keeps no state record and stays out of the
// workspace, and goes with its frame set.
class cNoFramesWindow : public cPageWindow {
public:
    explicit cNoFramesWindow(platform::MainWindow& main) : cPageWindow(main) {}
    // Null when the window or its view cannot be made.
    static cNoFramesWindow* Make(PHtmlDoc& owner);
    StateRecord GetState() override { return {}; }
    bool Match(const StateRecord*, std::uint32_t) override { return false; }
    void OnDestroy() override;
    void OnClose() override { Show(platform::kShowMinimized); }
    PHtmlDoc* Owner() const { return owner_; }
    // The frame set went: the window points to no document and goes.
    void OnDocumentGone();

private:
    PHtmlDoc* owner_ = nullptr;
};

// Property commands of a page window (Insert Spacer, Object Properties).
void AddPagePropertiesCommands(platform::CommandMap& map);

// Makes the frame and the view of a new HTML document (the page template's
// frame factory); none when either cannot be made.
platform::ChildWindow* MakePageWindow(platform::Document& document);
