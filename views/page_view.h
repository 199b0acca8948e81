// PPageView: the view of one HTML page. It owns the page's styled-text
// engine and lays the page out to the window's width within its margins.
// The same class shows a page (view flags 0), its source text (2) and the
// Java console (4); cTextView is the concrete class.
#pragma once
#include <cstdint>
#include <memory>

#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "toolbox/result.h"
#include "views/common_view.h"

class cChangeRecord;
class cFlowEngine;
class cLoadedPage;
struct cBlockFormat;
struct cInsertSpec;
struct cTextRange;
class cPageFile;

// A frame's SCROLLING.
inline constexpr std::int32_t kScrollingNo = 0;
inline constexpr std::int32_t kScrollingYes = 1;
inline constexpr std::int32_t kScrollingAuto = -1;

// The tab widths the drawing code uses while a view has the drawing focus.
inline constexpr std::int32_t kSourceTabWidth = 20;
inline constexpr std::int32_t kPageTabWidth = 30;

// Margins of the laid-out text inside the view.
struct cPageMargins {
    std::int16_t left = 7;
    std::int16_t top = 7;
    std::int16_t right = 7;
    std::int16_t bottom = 7;
};

// 7 pixels on every side unless a frame gives either margin; then both
// axes come from MARGINWIDTH and MARGINHEIGHT, a missing one (-1) being 7
// and any other negative value 0.
cPageMargins ComputeMargins(std::int16_t marginWidth, std::int16_t marginHeight);

class PPageView : public PCommonView {
public:
    PPageView();
    ~PPageView() override;

    // Makes the engine; the view must not be used when this fails (-108).
    ResultCode Init(platform::Surface* window);
    // The engine of the view's kind: a plain-text, no-wrap engine for a
    // source view and the console, a page engine otherwise.
    ResultCode CreateEngine();
    // An engine of the view's kind on its port, or null.
    std::unique_ptr<cFlowEngine> NewEngine();
    cFlowEngine* Engine() const { return engine_.get(); }

    // Reads HTML text (the bytes of the page at path) into the view. The
    // text is read into a fresh engine that replaces the view's only when
    // the whole text was read: a text that does not read leaves the page,
    // its title and its change count as they were, so that no later commit
    // writes an emptied page over a good file.
    ResultCode ParseSourceIntoView(const char* text, std::uint32_t count, const unsigned char* path);
    // What the reader read beside the text of the page shown; null before
    // any page was read.
    const cLoadedPage* LoadedPage() const { return page_.get(); }
    // Reads the page again from the file at path (bound as the view's page
    // file), or from the bound file; the change count then starts at 0. A
    // file that cannot be read or parsed leaves the page as it was.
    ResultCode ReloadFromSource(const unsigned char* path);
    // Binds the page file shared with the page's other views (one more
    // reference), leaving the previous one; with setTitle the frame shows
    // the file's path.
    void SetPageFile(cPageFile* file, bool setTitle);
    // Shows what another view of a page shows: its whole text, its page
    // file, its title and its change count.
    ResultCode CopyFromView(PPageView& other);
    // The document's Revert: the page is read again from its file and every
    // other page view of the file copies it; a source view has the first
    // page view of its file revert. Failures are shown.
    void RevertToSaved();
    cPageFile* PageFile() const { return pageFile_; }
    // Brings the other side of the page in step. Without a source window
    // there is nothing to write into; with alignCounts every view of the
    // file starts counting afresh.
    ResultCode CommitPage(bool alignCounts, bool createSource);
    const unsigned char* Title() const { return title_; }
    void SetPageTitle(const unsigned char* title) { PStringAssignBytes(title_, title + 1, title[0]); }
    cPort* Port() const { return port_.get(); }

    // Closes the view's document at the next idle tick rather than at once,
    // because the caller is usually inside that document's own teardown.
    virtual void CloseDocumentLater();

    void GetMargins(std::int16_t& width, std::int16_t& height) const {
        width = marginWidth_;
        height = marginHeight_;
    }
    void SetMargins(std::int16_t width, std::int16_t height);
    cPageMargins Margins() const { return ComputeMargins(marginWidth_, marginHeight_); }
    std::int32_t Scrolling() const { return scrolling_; }
    void SetScrollingMode(std::int32_t mode) { scrolling_ = mode; }
    std::int32_t TabWidth() const { return IsSourceView() ? kSourceTabWidth : kPageTabWidth; }

    void Click(const cMouseEvent&) override {}
    void AdjustCursor(std::int16_t, std::int16_t, const cMouseEvent&) override {}

    // ---- Keyboard input and the posting routines (page_view_keys.cpp) ----
    // A key event: typed characters become (or join) one typing action;
    // control keys edit, indent, move the caret or do nothing.
    void HandleKeyPress(const cKeyEvent& event) override;
    // What a control key types: 0 when it was consumed or means nothing.
    unsigned char ControlKey(const cKeyEvent& event);
    // Tab: 9 to type one, 0 when it indented, outdented or was consumed.
    unsigned char TabKey(const cKeyEvent& event);
    // Adds the characters already waiting for the view's window after the
    // first (in buffer[0]), up to maximum in all; returns the count.
    std::int32_t GatherTypedChars(unsigned char* buffer, std::int32_t maximum);
    void ForwardDelete();
    // After a line break in a list item or a term: the paragraph goes on as
    // a list item or as a definition.
    void ContinueListItem();
    // The tabs that begin the caret's line, up to maximum.
    std::int32_t CopyLeadingTabs(unsigned char* buffer, std::int32_t maximum);
    bool CanFocusLinkBar();
    // Home and End move the caret as Alt+Left and Alt+Right (with Control,
    // to the text's start and end); the page keys are the scrolling's.
    void ScrollForKey(std::uint32_t key) override;
    // The engine where editing happens (the page's, or an active field's or
    // cell's), or null.
    cFlowEngine* GetEditContext() const;
    bool IsReadOnly() const { return readOnly_; }
    void ActionDone(ResultCode code, bool undoing) override;

    // Each drops the view's last action first and posts a new one. The
    // change record passes to the action; the insert spec stays the
    // caller's (only the action's first Do reads it).
    void ApplyTextStyle(cChangeRecord* record, cFlowEngine* engine, bool perform);
    void ApplyBlockFormat(const cBlockFormat& format);
    void ReplaceRange(const cTextRange& range, const cInsertSpec& spec);
    void PostTypingAction(cFlowEngine* engine, const unsigned char* bytes, std::int32_t count);
    void DeleteCommand();
    // 25863 Increase Indent, 25864 Decrease Indent.
    void ApplyParagraphStyle(std::uint32_t id);

protected:
    bool selectAllStale_ = false;
    // ---- end of the keyboard block ----

protected:
    std::unique_ptr<cPort> port_;  // before the engine, which draws through it
    std::unique_ptr<cFlowEngine> engine_;
    void ReleasePage();

    std::unique_ptr<cLoadedPage> page_;
    cPageFile* pageFile_ = nullptr;  // one reference
    Str255 title_ = {0};
    std::int32_t scrolling_ = kScrollingAuto;
    std::int16_t marginHeight_ = -1;
    std::int16_t marginWidth_ = -1;
};
