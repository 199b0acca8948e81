// PPageView: the view of one HTML page. It owns the page's styled-text
// engine and lays the page out to the window's width within its margins.
// The same class shows a page (view flags 0), its source text (2) and the
// Java console (4); cTextView is the concrete class.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/track_context.h"
#include "toolbox/font_set.h"
#include "toolbox/port.h"
#include "toolbox/pstring.h"
#include "platform/commands.h"
#include "toolbox/result.h"
#include "views/common_view.h"
#include "views/image_fetch_client.h"

class cChangeRecord;
class cCheckElement;
class cEmbeddedElement;
class cBackgroundTiler;
class cSelectionAttributes;
class cTableElement;
class cTableChangeRecord;
class cFlowEngine;
class cFlowHostElement;
class cReplaceLog;
class cDragRef;
class cPageDropTracker;
class cImageElement;
class cImageMapEditor;
class cImageFetchQueue;
class cLinkRef;
class cLoadedPage;
struct cBlockFormat;
struct cInsertSpec;
struct cTextRange;
class cPageFile;
class cPictureExport;
class cPictureRef;
struct cHtmlPageData;
class cTiledPicture;
class cTrackContext;
class cAttrList;
class cFrameSettings;
class PCommonDoc;

// A document kind: a frame set.
inline constexpr std::uint32_t kFrameSetDocKind = 4;

// The mode commands.
inline constexpr std::uint32_t kSourceModeCommand = 25792;
inline constexpr std::uint32_t kPageModeCommand = 25793;
inline constexpr std::uint32_t kPreviewModeCommand = 25794;
inline constexpr std::uint32_t kRefreshCommand = 27118;
// The mode item of a view's window (-1): Source in a page, Page in a source.
inline constexpr std::uint32_t kModeItemCommand = 0xFFFFFFFFu;
// Menu texts that change with the state: string kCommandTextBase + index.
inline constexpr int kCommandTextBase = 26859;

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

class PPageView : public PCommonView, public cImageFetchClient, public platform::CommandTarget {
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
    // The page's background drawer for the engine's view.
    ResultCode AttachTiler();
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
    // Takes the other view's page-wide state that is no text: title,
    // colours and background.
    void CopyPageState(const PPageView& other);
    // The document's Revert: the page is read again from its file and every
    // other page view of the file copies it; a source view has the first
    // page view of its file revert. Failures are shown.
    void RevertToSaved();
    cPageFile* PageFile() const { return pageFile_; }
    // Brings the other side of the page in step: a page view writes its
    // page into the source window (making one with createSource), a source
    // view has its text read back into the page views that differ. With
    // alignCounts every view of the file starts counting afresh, unless a
    // text did not read, which leaves the sides out of step and is returned.
    ResultCode CommitPage(bool alignCounts, bool createSource);

    // ---- Mode switching (page_view_modes.cpp) ----
    // Whether the other side of the page (the source window of a page view,
    // the first page view of a source view) has a different change count;
    // textIndex gets the mode item's text (23 "Edit HTML Source", 24 "Edit
    // Page").
    bool SourceOutOfStep(std::int32_t* textIndex) const;
    // A new page gets a page file before its source can be shown: a page
    // whose pictures or movies must first be written asks for saving,
    // others a temporary file. False when the view still has no file.
    bool PrepareModeSwitch();
    // The source view's text read back into every page view of the file
    // that is out of step. A text that does not read leaves each page as it
    // was and is returned.
    ResultCode ReparseFromSource(bool alignCounts);
    // The frame shows the page at path (an empty page without one); with
    // askToSave the page shown is saved first when needed. False when it
    // could not be done (shown).
    bool SetFrameSource(const unsigned char* path, bool askToSave);
    // The other side of the page, or null.
    PPageView* OtherSide() const;
    // The mode commands: 25792 Source, 25793 Page, 25794 Preview, 27118
    // Refresh and the mode item (kModeItemCommand). False for other ids.
    bool DoModeCommand(std::uint32_t id);
    // Their states; false for other ids.
    bool ModeCommandState(std::uint32_t id, bool& enabled, std::int32_t& textIndex) const;
    std::int32_t GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                 unsigned char* itemText) override;
    bool DoCommand(std::uint32_t id, std::int32_t parameter) override;
    // ---- end of mode switching ----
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

    void Click(const cMouseEvent& event) override;
    void AdjustCursor(std::int16_t v, std::int16_t h, const cMouseEvent& event) override;

    // Takes what the reader read beside the text: title, BODY colours and
    // background; a text that was no HTML has its line ends made break
    // marks; then the page is laid out.
    void LoadText(const unsigned char* path, std::unique_ptr<cLoadedPage> page);
    // Every carriage return of the text becomes a break mark (0x18).
    void ConvertReturns();

    // The document the view shows (not owned). A frame of a frame set gets
    // a name of its own when it has none.
    void SetDocument(PCommonDoc* document);
    PCommonDoc* Document() const { return document_; }
    const unsigned char* FrameName() const { return frameName_; }
    void SetFrameName(const unsigned char* bytes, std::int32_t length) { PStringAssignBytes(frameName_, bytes, length); }
    // The frame's size in its frame-set pane: percent when relative, else
    // pixels.
    void GetFrameSize(double& size, bool& relative) const {
        size = frameSize_;
        relative = frameRelative_;
    }
    void SetFrameSize(double size, bool relative) {
        frameSize_ = size;
        frameRelative_ = relative;
    }
    // 25878 (side by side) and 25879 (stacked): the frame divides, undoably.
    void SplitFrameCommand(bool stacked);
    // The record becomes one undoable frame-settings action of the frame
    // set, performed at once.
    void ApplyFrameSettings(std::unique_ptr<cFrameSettings> settings);
    // 25882: the frame leaves the frame set after its page was saved when
    // needed; not undoable.
    void RemoveFrame();
    // The frame shows an HTML file the user chooses, its own page saved
    // first when it has changes; undoable as a frame-settings change.
    void SetFrameSourceCommand();
    std::uint8_t Resizable() const { return resizable_; }
    void SetResizable(std::uint8_t resizable) { resizable_ = resizable; }
    // The FRAME's attributes the program does not interpret (owned).
    void SetFrameExtras(cAttrList* extras);
    const cAttrList* FrameExtras() const { return frameExtras_.get(); }
    void SetScrolling(std::int32_t mode) { scrolling_ = mode; }

    // Drawing and layout.
    cPort* ViewPort() const override { return port_.get(); }
    void FocusDraw() override;
    void Draw(RgnHandle region) override;
    void Invalidate() override;
    void Resized(bool sizeChanged);
    void Relayout(bool redraw, bool relayoutTables);
    // The engine's view takes the client area, the margins and the wrap
    // width; true when anything changed.
    bool ApplyGeometry(bool* widthChanged);
    void Update(bool relaidOut, bool scrollToSelection, std::int32_t scrollArgument, bool redraw);
    void ScrollToSelection(std::int32_t argument);
    void UpdateAutoScrollBars(bool redraw);
    void SetScrolling(std::int32_t mode, bool redraw);
    void ShowSelection();
    void HideSelection();
    // The page's colours and its background colour (BODY).
    const cDocColors& Colors() const { return colors_; }
    cTiledPicture* GetBackgroundPicture() const;

    // What the bars follow; cTextView fills these in.
    virtual void SetScrollRanges(std::int32_t, std::int32_t, bool) {}
    virtual void UpdateScrollBars(bool) {}
    virtual void ShowScrollBars(bool, bool, bool) {}
    virtual bool HasScrollBar(bool) const { return false; }
    // The view's client area (the canvas), or false without a window.
    bool ClientRect(cShortRect* rect) const;
    bool IsWindowVisible() const;

    // Activation and idle time.
    void Activate() override;
    void Deactivate() override;
    void BecomeTarget() override;
    void ActivateClick(const cMouseEvent& event) override;
    void SpendTime() override;
    std::int32_t GetSleepTime() const override;
    bool HasKeyboardFocus() const override;
    bool IsReadOnly() const;
    bool InPreview() const { return preview_; }

    // A picture finished loading: the images that show it take its size
    // (when known) and are drawn again; many at once redraw the window once.
    void RefreshImage(cPictureRef* picture, bool sizeKnown);
    std::vector<cImageElement*> CollectImageElements(const cPictureRef* picture) const;
    // The first element of the kind, nested ones included, whose name has
    // these bytes, ASCII case ignored ("ancr": the anchor's name, "imag": an
    // image button's NAME); its engine and offset when asked. An empty name
    // never matches.
    bool FindNamedElement(const char* name, std::int32_t length, std::uint32_t kind,
                          cFlowEngine** engine, std::uint32_t* offset) const;
    // Finds the named anchor; with scroll the view scrolls so that the
    // anchor stands at the top of the view. The selection stays. False when
    // the page has no such anchor.
    bool GoToAnchor(const char* name, std::int32_t length, bool scroll);

    // ---- Links, anchors and preview (page_view_links.cpp) ----
    // The link under a port point; the engine under it and its host element
    // go out in any case, the link's whole range with a link.
    const cLinkRef* LinkAtPoint(cShortPoint point, cEmbeddedElement** host, cFlowEngine** engine,
                                cTextRange* range);
    // The link of the run at the position and the range of the adjacent runs
    // carrying an equal link; a point asks an image for its map's area.
    const cLinkRef* LinkRunAt(std::uint32_t offset, std::uint8_t side, const cShortPoint* point,
                              cFlowEngine* engine, cTextRange* range) const;
    // Called first by Click: true when the click was a link's (followed in
    // preview or with Control, selected whole on a third click).
    bool HandleLinkClick(const cMouseEvent& event);
    // Follows a press on a link to its release; over the link, a same-page
    // link scrolls to the anchor, any other is opened.
    void TrackLinkPress(std::unique_ptr<cLinkRef> link, bool samePage, cEmbeddedElement* host,
                        cFlowEngine* engine, const cTextRange& range, std::string anchor, PPageView** target);
    // Redraws a link's region pressed (in the page's ALINK colour) or not.
    void DrawLinkPressed(RgnHandle region, bool pressed);
    // In a frame set, the frame a link opens in: its target, else the
    // page's BASE target; this view for none or "_self"; null outside a
    // frame set or for a frame no one has.
    PPageView* TargetFrame(const cLinkRef& link) const;
    // Marks this view as a pressed link's target frame (a 2-pixel ring in
    // the page's ALINK colour inside its clip rectangle), or unmarks it.
    void DrawDragHilite(bool show);
    bool LinkShownPressed() const { return linkPressed_; }
    // The editing context's selection becomes the range.
    void SelectRange(const cTextRange& range);
    // The one link of the selection, or null.
    const cLinkRef* GetSelectionLink() override;
    // Sets (null: removes) the selection's link as an undoable action; the
    // link passes to the view.
    void SetSelectionLink(cLinkRef* link) override;
    // The page file's path when the page has a file that is not temporary.
    bool GetBaseURL(unsigned char* spec) const override;
    // The names of the page's named anchors, nested ones too, each followed
    // by a NUL; without names it stops at the first. Whether any was found.
    bool CollectAnchors(std::string* names, std::int32_t* count) const;
    void SetShowInvisibles(bool show);
    bool ShowInvisibles() const { return showInvisibles_; }
    // Into or out of preview: read-only, invisible markers hidden, links
    // followed by a plain click; the invisibles choice survives it.
    virtual void TogglePreview();

    // The engine where editing happens (a cell's or field's nested engine).
    cFlowEngine* GetEditContext() const;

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
    void ActionDone(ResultCode code, bool undoing) override;

    // Each drops the view's last action first and posts a new one. The
    // change record passes to the action; the insert spec stays the
    // caller's (only the action's first Do reads it).
    void ApplyTextStyle(cChangeRecord* record, cFlowEngine* engine, bool perform);
    void ApplyBlockFormat(const cBlockFormat& format);
    void ReplaceRange(const cTextRange& range, const cInsertSpec& spec);
    void PostTypingAction(cFlowEngine* engine, const unsigned char* bytes, std::int32_t count);
    void DeleteCommand();

protected:
    bool selectAllStale_ = false;
    // ---- end of the keyboard block ----

public:
    // ---- Page commands and formatting (page_commands.cpp, page_formatting.cpp) ----
    const platform::CommandMap* GetCommandMap() const override;
    // The rows of the page command table; false (and nothing done) for an
    // id the table does not hold.
    bool PageCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                          unsigned char* itemText, std::int32_t& textIndex);
    bool DoPageCommand(std::uint32_t id);
    // 40020-40040: Plain clears every style; the others add a style bit, or
    // remove it when the whole selection has it.
    void ApplyCharStyle(std::uint32_t id);
    // 40001-40008 set a size, 40009 and 40010 step it.
    void ApplyFontSize(std::uint32_t id);
    // The text colour popup's colour, or no colour, for the selection.
    void ChooseTextColor();
    // 25846-25869: paragraph kinds, lists, alignment and indent.
    void ApplyParagraphStyle(std::uint32_t id);
    // 25930-25934: the selected element's alignment.
    void SetObjectAlignment(std::uint32_t id);
    // 25940-25942: a clear-left, clear-right or clear-both break at the
    // selection's start.
    void ClearMargins(std::uint32_t id);
    void SelectAll();
    ResultCode Copy();
    void CutCommand();
    void PasteCommand();
    // The selected element of the editing context, else the page's active one.
    cEmbeddedElement* SelectedElement() const;

    // ---- The hotspot editor of a selected image (page_view_image_map.cpp) ----
    // Gives the selected image an editor when it has none (not in preview,
    // in the active view).
    void AttachMapEditor();
    // The editor of the selected image, or null.
    cImageMapEditor* GetSelectedImageMap() const;
    // 25780, 25781: the selected image's picture in an image window (the
    // open one when there is one).
    void EditSelectedImage();
    // The editor-first row: with an editor on an unlocked active page, it
    // answers the image commands, and the edits it enables.
    bool MapEditorCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark);
    bool DoMapEditorCommand(std::uint32_t id);
    // Installed as the image elements' hooks when a page view initialises.
    static void ImageSelectionHook(cImageElement* element, bool active);
    // The active table of the page when nothing is edited in it (its cells
    // are selected), or null.
    cTableElement* GetCurrentTable() const;
    // The table the table commands are about: the one whose cells are
    // selected, the one around the text being edited, or the selected one.
    cTableElement* GetTableContainer() const;
    // Posts a table or cell change on the table's own character, one
    // undoable step; the record goes to the action (or is deleted).
    void PostTableRecord(cTableElement* table, cTableChangeRecord* record);
    // A table change for the selected cells (its range their selection),
    // posted as one action on the table; without a table it is deleted.
    void PostTableChange(cTableChangeRecord* record);
    // 25921-25926: rows and columns added before or after, or deleted.
    void TableRowColumnCommand(std::uint32_t id);
    // The cached attributes of the selection, brought up to date.
    cSelectionAttributes& SelectionAttributes();

protected:
    std::unique_ptr<cSelectionAttributes> selectionAttributes_;
    // ---- end of the page commands block ----

public:
    // ---- Property dialogs and inserted objects (page_view_properties.cpp) ----
    // The one element selected in the engine being edited and that engine;
    // null when the selection is not one element.
    cEmbeddedElement* GetCurrentContainer(cFlowEngine** engine) const;
    // Inserts the element (taking the caller's reference) at the range of
    // the engine, or undoably at the editing context's selection; a source
    // view inserts its HTML text. Failures are shown.
    void InsertObject(cEmbeddedElement* element, std::uint32_t command, cFlowEngine* engine,
                      const cTextRange* range);
    // The same without showing a failure, which is returned. An undoable
    // insert's failure is shown by its posting and not returned.
    ResultCode PlaceObject(cEmbeddedElement* element, std::uint32_t command, cFlowEngine* engine,
                           const cTextRange* range);
    static constexpr std::uint32_t kInsertSpacerCommand = 25802;
    static constexpr std::uint32_t kObjectPropertiesCommand = 25874;
    // Insert Anchor, HTML Tag and Extra Form, through their dialogs.
    static constexpr std::uint32_t kInsertAnchorCommand = 25798;
    static constexpr std::uint32_t kInsertTableCommand = 25799;
    static constexpr std::uint32_t kInsertHtmlTagCommand = 25803;
    static constexpr std::uint32_t kInsertExtraFormCommand = 25817;
    // 25802 Insert Spacer, 25874 Object Properties; false for other ids.
    bool DoPropertiesCommand(std::uint32_t id);
    bool PropertiesCommandEnabled(std::uint32_t id) const;
    void SelectionChanged(bool deferred) override;
    // ---- end of the properties block ----
    // ---- Page properties (page_view_page_props.cpp) ----
    // The page's BASE: the one Page Properties last gave, else the one read;
    // null for none.
    const cLinkRef* GetBaseLink() const;
    // The view keeps no language code.
    std::int16_t GetLanguageCode() const { return 0; }
    // What Page Properties hands back: the colours, the background picture
    // (the caller keeps its reference; null for none), the title (null
    // keeps it), a language code the view does not use and the base link
    // (null removes it). The change is counted when countAsChange is set
    // or anything differs from the page's, so that Apply then Cancel
    // leaves the page modified.
    void ApplyPageProperties(const cDocColors& colors, cPictureRef* picture, const unsigned char* title,
                             std::int16_t language, const cLinkRef* baseLink, bool countAsChange);
    // What the writer writes beside the text: the page data as read with
    // the title, colours, background and BASE as edited; -108 when the
    // background cannot be handed over (nothing is written then).
    ResultCode GetPageData(cHtmlPageData& data, const cLinkRef*& base);
    // ---- end of the page properties block ----
    // ---- Inserted files and form fields (page_view_insert.cpp) ----
    // The file at path (length-prefixed) at the range of the engine, or
    // undoably at the editing context's selection: a text or HTML file as
    // its plain text, a picture as an image, a movie, a script, an applet,
    // anything else as a plug-in (25804 makes a plug-in of any file). 0, or
    // the failure, which is not shown; nothing is inserted on failure.
    ResultCode InsertFileAt(const unsigned char* path, std::uint32_t command, cFlowEngine* engine,
                            const cTextRange* range);
    // 25808-25814 and 25816: a form field with a fresh NAME at the caret.
    void InsertFormField(std::uint32_t command);
    // After a click set the radio button: the other radio buttons of its
    // NAME (ASCII case ignored) in its form are cleared.
    void ClearOtherRadios(const cCheckElement* clicked);
    // The checked radio button whose box holds the point (the engine's
    // coordinates), nested ones included; null when none does.
    cCheckElement* RadioAtPoint(cShortPoint point) const;
    // The form marker nearest before the editing context's selection start
    // (walking back through the page), or the default form.
    cEmbeddedElement* FindFormAtCaret() const;
    // The default form when the page writes it before its body: the page
    // opened with its one FORM (taken out of the text when it was read), or
    // a form field was inserted and some field has no form marker before
    // it. Null otherwise: loose fields read without a FORM stay without one.
    cEmbeddedElement* GetDefaultFormIfUsed() const;
    bool IsDefaultForm(const cEmbeddedElement* form) const { return form && form == defaultForm_; }
    // When the page's one FORM opens its text (the reader's form store is
    // the page's engine, at offset 0, outside preformatted text), the
    // default form takes the marker's attributes and the marker leaves the
    // text with the line break after it; the selection goes to the start.
    void TakeLeadingFormMark(cFlowEngine* engine, std::uint32_t offset);
    // Copies and drags of a range that starts the page carry the FORM the
    // text no longer holds: the range goes into a new engine behind a
    // marker made from the default form. Leaves *copy null when the range
    // goes as it is.
    ResultCode CopyWithOpeningForm(cFlowEngine* engine, const cTextRange& range,
                                   std::unique_ptr<cFlowEngine>* copy);
    // The file commands (25801, 25804-25807, 25815) and the rule and form
    // field commands (25800, 25808-25814, 25816); false for other ids.
    bool DoInsertCommand(std::uint32_t id);
    static bool IsInsertCommand(std::uint32_t id);
protected:
    // The FORM of fields that come before any form marker.
    cEmbeddedElement* defaultForm_ = nullptr;  // one reference
    // The default form is the page's own FORM, taken from the top of its
    // text; it is written whatever the page holds.
    bool formTaken_ = false;
    // A form field was inserted: fields before any marker then need a FORM.
    bool fieldInserted_ = false;
    // A default form of the page's own (ACTION "default.cgi"), neither
    // taken nor needed yet; the old one stays when there is no memory.
    void ResetDefaultForm();
public:
    // ---- end of the inserts block ----
    // ---- Names of new elements (page_view_names.cpp) ----
    // The length-prefixed name made unique among the page's elements of the
    // kind by a decimal number after it; in a source view the number is a
    // tick count. The result is cut to 255 bytes.
    void MakeUniqueName(unsigned char* name, std::uint32_t kind) const;
    // ---- end of the names block ----
    // ---- Page resources and remote image fetch (app/page_resources.cpp) ----
    // A downloaded page's links, picture, plug-in, applet and script URLs
    // made absolute against where it came from (its BASE first), and its
    // remote images fetched into its folder; the page is saved when the last
    // one has arrived. True when the page changed (it has images).
    bool CollectResources(bool fetchImages, const cLinkRef* pageLink);
    // Fetches the queue's last image, or takes the file already there.
    void FetchRemoteImage();
    // With no download left: the queue goes and a changed page is saved.
    void FinishFetches(bool& changed);
    void ImageFetchDone(cImageDownload* task, bool aborted) override;
    // Aborts every pending image download, first to last (the view goes).
    void CancelImageFetches();
    void FreeImageFetches();
    // The page's estimated size in bytes; the selected object's size too
    // when asked (0 for none).
    std::uint32_t EstimateDownloadSize(std::uint32_t* selectedSize);
    cImageFetchQueue* FetchQueue() const { return fetchQueue_; }
    const std::vector<cImageDownload*>* PendingImageFetches() const { return pendingFetches_; }

protected:
    cImageFetchQueue* fetchQueue_ = nullptr;                 // owned
    std::vector<cImageDownload*>* pendingFetches_ = nullptr;  // owned list, tasks not
    // ---- end of the page resources block ----

public:
    // ---- Find and replace (page_view_find.cpp) ----
    // The next occurrence of the find text from the selection, in the page
    // and its cells, captions and fields; selected and shown. Beeps and
    // gives false when there is none (or no find text).
    bool FindNext(bool backward);
    // The first occurrence at or after start (before it, backward) in
    // document order; engine and host come back as the match's. -1: none.
    std::int32_t FindInRuns(cFlowEngine*& engine, cFlowHostElement*& host, std::uint32_t start,
                            bool backward);
    // 26843 replaces a selected occurrence and finds the next; 26844 finds
    // the next occurrence and replaces it.
    void ReplaceSelection(std::uint32_t command);
    void ReplaceAll();
    // Every occurrence in the page replaced, search resuming after each
    // inserted replacement; each replacement goes to the log when given.
    // True when any was replaced.
    bool ReplaceAllOccurrences(const unsigned char* find, std::int32_t findLength,
                               const unsigned char* replacement, std::int32_t replacementLength,
                               bool matchCase, bool wholeWords, cReplaceLog* log = nullptr);
    // The host chain from the page engine down to engine: each host becomes
    // the active element of its engine with the next engine inside it.
    void ActivateEngine(cFlowHostElement* host, cFlowEngine* engine);
    // The commands of find and replace (57636, 26840-26845).
    bool DoFindCommand(std::uint32_t id);
    bool FindCommandState(std::uint32_t id, bool& enabled) const;
    // ---- end of find and replace ----

    // ---- Drag and drop (page_view_drag.cpp) ----
    // A press on the selection drags it; true when a drag ran.
    virtual bool DragSelection(const cMouseEvent& event);
    // kTrackEnter, kTrackLeave, kTrackInWindow: the drop effect to show.
    std::uint32_t DragTrack(std::int16_t message, cDragRef* drag) override;
    std::uint32_t Drop(cDragRef* drag) override;
    std::uint32_t DropEffect(cDragRef* drag);
    void AutoScrollDrag(cDragRef* drag);
    // The dropped URL (or file) becomes the selection's link, keeping the
    // target of the link it had.
    ResultCode DropLinkOnSelection(cDragRef* drag);
    bool HasDropTracker() const { return dropTracker_ != nullptr; }
protected:
    std::unique_ptr<cPageDropTracker> dropTracker_;
    std::int64_t autoScrollStart_ = -1;  // tick the pointer entered the scroll band
public:
    // ---- end of drag and drop ----

protected:
    std::unique_ptr<cPort> port_;  // before the engine, which draws through it
    std::unique_ptr<cFlowEngine> engine_;
    void ReleasePage();
    // The engine, its background and the page file go; safe to repeat.
    void Teardown();
    bool StepTracking(bool tick) override;
    void EndTracking() override;
    // The click's end, once its drag (if any) is over.
    void FinishClick(const cMouseEvent& event, std::uint32_t result, void* activeBefore);
    bool TrackingNotice(std::uint32_t notice);
    void AutoScroll();

    std::unique_ptr<cLoadedPage> page_;
    cPageFile* pageFile_ = nullptr;  // one reference
    Str255 title_ = {0};
    Str255 frameName_ = {0};
    double frameSize_ = 100.0;
    bool frameRelative_ = true;
    std::uint8_t resizable_ = 1;
    std::unique_ptr<cAttrList> frameExtras_;
    std::int32_t scrolling_ = kScrollingAuto;
    std::int16_t marginHeight_ = -1;
    std::int16_t marginWidth_ = -1;
    PCommonDoc* document_ = nullptr;
    cDocColors colors_;
    std::unique_ptr<cBackgroundTiler> tiler_;
    std::unique_ptr<cTrackContext> tracking_;
    bool showInvisibles_ = true;
    bool preview_ = false;
    bool unbindPanesOnDeactivate_ = true;
    std::uint8_t borderState_ = 0;
    // Links: a link shown pressed.
    bool linkPressed_ = false;
    // Page properties: a BASE set in place of the one read, and whether the
    // colours and background were edited (then written as the view holds
    // them rather than as read).
    std::unique_ptr<cLinkRef> baseLink_;
    bool baseLinkSet_ = false;
    bool bodyEdited_ = false;
    std::unique_ptr<cPictureExport> backgroundExport_;
};

// The name a frame gets when it has none: the tick count, one more than
// the last name given when the clock has not moved past it.
std::uint32_t NextFrameNumber(std::uint32_t tickCount);
