// PCommonDoc: the base of every document of the program (pages, source
// windows, frame sets, images). It knows its frame window, its active view
// and its kind, keeps its modified state in step with the frame's change
// counter, and names untitled documents from one program-wide counter.
// cDocumentIterator walks every open document: the documents of each
// template of the document manager, templates in the order they were
// added (the page template's pages, source windows and frame sets before
// the image template's images), each in the order they were made.
// FindDocumentByFrame finds the one a frame window shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_handler.h"
#include "platform/document_template.h"

class PCommonView;
class PCommonWindow;

// Document kinds, single bits tested as masks.
inline constexpr std::uint32_t kPageDocument = 1;
inline constexpr std::uint32_t kSourceDocument = 2;
inline constexpr std::uint32_t kFrameSetDocument = 4;
inline constexpr std::uint32_t kImageDocument = 8;

// Revert: asks first, then the document's Revert.
inline constexpr std::uint32_t kRevertDocumentCommand = 25783;

class PCommonDoc : public platform::Document, public cCommandHandler {
public:
    PCommonDoc();
    ~PCommonDoc() override;
    PCommonDoc(const PCommonDoc&) = delete;
    PCommonDoc& operator=(const PCommonDoc&) = delete;

    // The frame's pending changes count as well as the modified flag.
    virtual bool IsModified() const;
    // Sets or clears the frame's change counter and stores the flag.
    virtual void SetModified(bool modified);
    virtual void Revert() = 0;
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override;
    // Saves to the path, or in place without one.
    virtual void Save(const unsigned char* path) = 0;
    virtual void MarkModified(bool modified);
    // "untitled" with the extension, then "untitled 2", "untitled 3"...
    // with theirs; the frame's title follows.
    virtual void MakeDefaultTitle();
    // The document's path (256 bytes, length-prefixed); false without one.
    virtual bool GetPathSpec(unsigned char* path) = 0;

    // Save, Save As and Save Copy As: without a path the user is asked for
    // a name (a copy when replace is false); false when cancelled or when
    // the save failed (already shown). A failure never removes a file.
    virtual bool DoSave(const unsigned char* path, bool replace);
    // File Save: in place, or asking for a name when the document has none.
    virtual bool DoFileSave();
    // The framework's close question, "Save changes to ...?": true to go
    // on closing (No, or Yes and saved), false to keep the document.
    virtual bool SaveModified();
    // The question itself, asked whatever the document's state.
    bool AskToSave();

    // Sets the path name and puts it on the recent-file list.
    void SetPathNameP(const unsigned char* path);
    const std::string& GetPathName() const { return pathName_; }
    // The frame's window shows the title too.
    void SetTitle(const std::string& title);
    const std::string& GetTitle() const { return title_; }
    // The stored flag alone, without the frame's counter.
    bool ModifiedFlag() const { return modified_; }

    // Stores the view and hands it to the frame.
    void SetActiveView(PCommonView* view);
    PCommonView* GetActiveView() const { return view_; }
    // The frame that shows the document (none until it is made); the frame
    // learns its document.
    void SetFrame(PCommonWindow* frame);
    PCommonWindow* GetFrame() const { return frame_; }

    std::uint32_t GetKind() const { return kind_; }
    void SetKind(std::uint32_t kind) { kind_ = kind; }

    // The views the document shows, in the order they were added.
    void AddView(PCommonView* view);
    void RemoveView(PCommonView* view);
    const std::vector<PCommonView*>& Views() const { return views_; }

    // The template that made the document; none for one made outside a
    // template, which no walk finds.
    platform::DocumentTemplate* GetDocTemplate() const { return Template(); }

    // The untitled counter: 0 at start and never reset by the program;
    // tests set it to start from a known state.
    static std::int32_t UntitledCount();
    static void SetUntitledCountForTest(std::int32_t count);

protected:
    // True while DoSave writes a copy: the document keeps its own file.
    bool SavingCopy() const { return saveAsCopy_; }

    PCommonWindow* frame_ = nullptr;
    PCommonView* view_ = nullptr;
    std::uint32_t kind_ = kPageDocument;

private:
    std::string title_;
    std::string pathName_;
    bool modified_ = false;
    bool saveAsCopy_ = false;
    std::vector<PCommonView*> views_;
};

class cDocumentIterator {
public:
    cDocumentIterator() = default;
    // The next open document, none at the end. A document closed during the
    // walk is never returned after it went.
    PCommonDoc* Next();

private:
    std::size_t template_ = 0;
    std::size_t index_ = 0;              // where the next one stands
    platform::Document* last_ = nullptr;  // the one returned last
};

PCommonDoc* FindDocumentByFrame(const PCommonWindow* frame);
