/*
 * Keeps the links between documents, their templates and the manager in force consistent,
 * whichever of them is destroyed first. CreateNewDocument ties a document to its template in both
 * directions, and each side's destructor undoes the tie on the other. Nothing here deletes a
 * document or a template; the lists hold plain pointers.
 */
#include "platform/document_template.h"

#include <algorithm>

#include "platform/windows.h"

namespace platform {

Document::~Document() {
    if (template_) template_->RemoveDocument(this);
}

DocumentTemplate::DocumentTemplate(std::uint32_t resourceId, std::string documentString,
                                   DocumentFactory makeDocument, FrameFactory makeFrame)
    : resourceId_(resourceId),
      documentString_(std::move(documentString)),
      makeDocument_(std::move(makeDocument)),
      makeFrame_(std::move(makeFrame)) {}

DocumentTemplate::~DocumentTemplate() {
    // A document may outlive its template. With the back pointer nulled, its destructor does not
    // call RemoveDocument on a template that is gone.
    for (Document* document : documents_) document->template_ = nullptr;
    if (DocumentManager* manager = CurrentDocumentManager()) manager->RemoveTemplate(this);
}

// Skips one newline for each field before the wanted one. In "A\nB\nC", index 2 moves start to 2,
// then 4, and yields "C"; index 3 finds no further newline and returns false. A field that is
// present but empty returns true with empty text.
bool DocumentTemplate::GetDocString(std::string& text, DocStringIndex index) const {
    text.clear();
    std::size_t start = 0;
    for (int field = 0; field < index; ++field) {
        const std::size_t eol = documentString_.find('\n', start);
        if (eol == std::string::npos) return false;
        start = eol + 1;
    }
    const std::size_t eol = documentString_.find('\n', start);
    text = documentString_.substr(start, eol == std::string::npos ? std::string::npos : eol - start);
    return true;
}

void DocumentTemplate::SetFactories(DocumentFactory makeDocument, FrameFactory makeFrame) {
    makeDocument_ = std::move(makeDocument);
    makeFrame_ = std::move(makeFrame);
}

Document* DocumentTemplate::CreateNewDocument() {
    // Calling an empty std::function would throw, so a template without a factory answers null
    // instead.
    if (!makeDocument_) return nullptr;
    Document* document = makeDocument_();
    if (!document) return nullptr;
    document->template_ = this;
    documents_.push_back(document);
    return document;
}

ChildWindow* DocumentTemplate::CreateNewFrame(Document& document, ChildWindow*) {
    return makeFrame_ ? makeFrame_(document) : nullptr;
}

void DocumentTemplate::InitialUpdateFrame(ChildWindow& frame, Document&, bool makeVisible) {
    frame.InitialUpdateViews();
    if (makeVisible) frame.Show(kShowNormal);
}

void DocumentTemplate::RemoveDocument(Document* document) {
    documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

namespace {
DocumentManager* gManager = nullptr;
}  // namespace

DocumentManager::~DocumentManager() {
    // A manager that has already been replaced must not uninstall its successor.
    if (gManager == this) gManager = nullptr;
}

void DocumentManager::AddTemplate(DocumentTemplate* documentTemplate) {
    // Null and repeated templates are ignored, so a template keeps the place of its first adding.
    if (documentTemplate && std::find(templates_.begin(), templates_.end(), documentTemplate) == templates_.end())
        templates_.push_back(documentTemplate);
}

void DocumentManager::RemoveTemplate(DocumentTemplate* documentTemplate) {
    templates_.erase(std::remove(templates_.begin(), templates_.end(), documentTemplate), templates_.end());
}

bool DocumentManager::DoPromptFileName(std::string& fileName, std::uint32_t, std::uint32_t, bool,
                                       DocumentTemplate*) {
    fileName.clear();
    return false;
}

void InstallDocumentManager(DocumentManager* manager) { gManager = manager; }
DocumentManager* CurrentDocumentManager() { return gManager; }

}  // namespace platform
