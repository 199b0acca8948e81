// platform::Document and platform::DocumentTemplate: the framework's
// documents and the multiple-document template that makes a document
// class's documents and the child windows that show them. A template
// carries its resource id and its document string, seven fields separated
// by newlines: window title, document name, file-new name, filter name,
// filter extension, file type id, file type name.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class ChildWindow;
class DocumentTemplate;

class Document {
public:
    virtual ~Document();
    // Sets the document up as a new, empty one; false refuses it.
    virtual bool OnNewDocument() { return true; }
    DocumentTemplate* Template() const { return template_; }

private:
    friend class DocumentTemplate;
    DocumentTemplate* template_ = nullptr;
};

class DocumentTemplate {
public:
    enum DocStringIndex {
        kWindowTitle,
        kDocName,
        kFileNewName,
        kFilterName,
        kFilterExt,
        kRegFileTypeId,
        kRegFileTypeName,
    };
    using DocumentFactory = std::function<Document*()>;
    // A new frame window showing the document, not yet shown.
    using FrameFactory = std::function<ChildWindow*(Document& document)>;

    DocumentTemplate(std::uint32_t resourceId, std::string documentString, DocumentFactory makeDocument = {},
                     FrameFactory makeFrame = {});
    ~DocumentTemplate();
    DocumentTemplate(const DocumentTemplate&) = delete;
    DocumentTemplate& operator=(const DocumentTemplate&) = delete;

    std::uint32_t ResourceId() const { return resourceId_; }
    // False for a field the string does not have (the text is then empty).
    bool GetDocString(std::string& text, DocStringIndex index) const;
    void SetFactories(DocumentFactory makeDocument, FrameFactory makeFrame);

    // None while the template has no document class.
    Document* CreateNewDocument();
    ChildWindow* CreateNewFrame(Document& document, ChildWindow* other);
    // The frame's views get their initial update; the frame is shown only
    // with makeVisible.
    void InitialUpdateFrame(ChildWindow& frame, Document& document, bool makeVisible);

    const std::vector<Document*>& Documents() const { return documents_; }
    void RemoveDocument(Document* document);

private:
    std::uint32_t resourceId_;
    std::string documentString_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    std::vector<Document*> documents_;  // not owned
};

// The framework's document manager: the document templates in the order
// they were added (not owned), and the file-name prompt that File Open
// and Save As run.
class DocumentManager {
public:
    virtual ~DocumentManager();
    void AddTemplate(DocumentTemplate* documentTemplate);
    void RemoveTemplate(DocumentTemplate* documentTemplate);
    const std::vector<DocumentTemplate*>& Templates() const { return templates_; }
    // True when the user chose a name: fileName then holds the full path
    // (Windows-1252). The base asks nothing.
    virtual bool DoPromptFileName(std::string& fileName, std::uint32_t titleId, std::uint32_t flags, bool open,
                                  DocumentTemplate* documentTemplate);

private:
    std::vector<DocumentTemplate*> templates_;
};

// The manager in force (not owned); null for none.
void InstallDocumentManager(DocumentManager* manager);
DocumentManager* CurrentDocumentManager();

}  // namespace platform
