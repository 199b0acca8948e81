// PCommonDoc: the base of every document of the program (pages, source
// windows, frame sets, images). It knows its frame window, its active view
// and its kind, keeps its modified state in step with the frame's change
// counter, and names untitled documents from one program-wide counter.
// cDocumentIterator walks every open document; FindDocumentByFrame finds
// the one a frame window shows.
//
// Until the framework's document template holds them, documents register
// themselves in one list; the iterator visits the page template's
// documents (pages, source windows, frame sets) before the image
// template's, each in the order they were made, as the templates will.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_handler.h"

class PCommonView;
class PCommonWindow;
namespace platform {
class DocumentTemplate;
}

// Document kinds, single bits tested as masks.
inline constexpr std::uint32_t kPageDocument = 1;
inline constexpr std::uint32_t kSourceDocument = 2;
inline constexpr std::uint32_t kFrameSetDocument = 4;
inline constexpr std::uint32_t kImageDocument = 8;

class PCommonDoc : public cCommandHandler {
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

    // Sets the path name and puts it on the recent-file list.
    void SetPathNameP(const unsigned char* path);
    const std::string& GetPathName() const { return pathName_; }
    void SetTitle(const std::string& title) { title_ = title; }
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

    // Left for the template that makes the document.
    platform::DocumentTemplate* GetDocTemplate() const { return template_; }
    void SetDocTemplate(platform::DocumentTemplate* docTemplate) { template_ = docTemplate; }

    // The untitled counter: 0 at start and never reset by the program;
    // tests set it to start from a known state.
    static std::int32_t UntitledCount();
    static void SetUntitledCountForTest(std::int32_t count);

protected:
    PCommonWindow* frame_ = nullptr;
    PCommonView* view_ = nullptr;
    std::uint32_t kind_ = kPageDocument;

private:
    std::string title_;
    std::string pathName_;
    bool modified_ = false;
    std::vector<PCommonView*> views_;
    platform::DocumentTemplate* template_ = nullptr;
};

class cDocumentIterator {
public:
    cDocumentIterator() = default;
    // The next open document, none at the end. A document closed during the
    // walk is never returned after it went.
    PCommonDoc* Next();

private:
    int pass_ = 0;  // 0 the page template's documents, 1 the image template's
    std::size_t index_ = 0;
};

PCommonDoc* FindDocumentByFrame(const PCommonWindow* frame);
