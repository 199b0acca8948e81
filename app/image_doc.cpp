#include "app/image_doc.h"

#include <memory>
#include <new>
#include <string>

#include "app/application.h"
#include "app/class_guid.h"
#include "app/html_doc.h"
#include "elements/image_map.h"
#include "elements/map_file.h"
#include "elements/picture_cache.h"
#include "platform/document_template.h"
#include "toolbox/error_report.h"
#include "toolbox/file_io.h"
#include "toolbox/file_types.h"
#include "toolbox/image_codecs.h"
#include "toolbox/link_ref.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"
#include "toolbox/safe_save.h"
#include "toolbox/stream.h"
#include "views/image_view.h"
#include "views/page_view.h"

namespace {

constexpr std::uint32_t kSaveCommand = 57603;
constexpr std::uint32_t kSaveAsCommand = 57604;
constexpr std::uint32_t kPrintSetupCommand = 57606;
constexpr std::uint32_t kPrintCommand = 57607;
// The file-type table's row of ".gif".
constexpr std::int32_t kGifTypeIndex = 4;

bool IsGifOrJpegKind(FourCC kind) { return kind == kGifFileType || kind == kJpegFileType; }

// The map as the map file would hold it; empty for none.
ResultCode MapText(const cImageMap* map, const cMapFileForm& form, cMemoryStream& out) {
    return map ? WriteServerMapFile(*map, out, form) : kNoErr;
}

bool SameBytes(const cMemoryStream& a, const cMemoryStream& b) {
    const cDynArray& x = a.Bytes();
    const cDynArray& y = b.Bytes();
    if (x.Count() != y.Count()) return false;
    for (std::int32_t i = 0; i < x.Count(); ++i)
        if (*static_cast<const unsigned char*>(x.At(i)) != *static_cast<const unsigned char*>(y.At(i))) return false;
    return true;
}

// Whether the hotspots differ from what the picture's map file last said:
// a hand-written file the view never changed is left as it stands.
bool MapChanged(const cImageMap* edited, const cImageMap* server) {
    const cMapFileForm form = MapFileFormFromPreferences();
    cMemoryStream a, b;
    if (MapText(edited, form, a) != kNoErr || MapText(server, form, b) != kNoErr) return true;
    return !SameBytes(a, b);
}

bool IsFileUrl(const cLinkRef* link) {
    const char* url = link ? link->URL() : nullptr;
    if (!url || link->URLLength() < 5) return false;
    static constexpr char kScheme[] = "file:";
    for (int i = 0; i < 5; ++i)
        if ((url[i] | 0x20) != kScheme[i]) return false;
    return true;
}

// The map as its file holds it: links to local files relative to the
// picture's folder, as a page's links are written (a Web server can make
// nothing of a "file:" URL); other URLs as stored. Null without memory.
cImageMap* MapForFile(const cImageMap& map, const unsigned char* gifPath) {
    cImageMap* copy = map.Clone();
    if (!copy) return nullptr;
    Str255 folder;
    PStringAssignBytes(folder, gifPath + 1, gifPath[0]);
    while (folder[0] > 0 && folder[folder[0]] != '/') --folder[0];
    if (folder[0] > 1) --folder[0];  // the folder itself, without its slash
    // Any document in the folder is a base for its links; the picture's
    // file may not exist yet.
    cLinkRef base;
    if (base.SetFromPath(folder, nullptr, 0) != kNoErr || !base.URL()) return copy;
    std::string url(base.URL(), static_cast<std::size_t>(base.URLLength()));
    if (url.back() != '/') url += '/';
    url += '_';
    if (base.SetURL(url.c_str(), static_cast<std::int32_t>(url.size())) != kNoErr) return copy;
    const bool posix = gifPath[0] > 0 && gifPath[1] == '/';
    cLinkRef relative;
    for (std::int32_t i = 0; i < copy->Count(); ++i) {
        const cLinkRef* link = copy->GetAreaUrl(i);
        if (IsFileUrl(link) && relative.MakeRelativeToBase(*link, base, posix, true) == kNoErr &&
            copy->SetAreaUrl(i, &relative) != kNoErr) {
            delete copy;
            return nullptr;
        }
    }
    const cLinkRef* fallback = copy->GetDefaultUrl();
    if (IsFileUrl(fallback) && relative.MakeRelativeToBase(*fallback, base, posix, true) == kNoErr &&
        copy->SetDefaultUrl(&relative) != kNoErr) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Every page that shows the picture draws it from its new settings.
void RefreshImageViews(cPictureRef* picture) {
    if (!picture) return;
    cDocumentIterator documents;
    while (PCommonDoc* document = documents.Next())
        if (auto* page = dynamic_cast<PHtmlDoc*>(document))
            if (PPageView* view = page->PageView()) view->RefreshImage(picture, true);
}

// The image tools and the hotspot edits are the view's; the rest the
// document's.
bool IsViewCommand(std::uint32_t id) {
    return (id >= kImageZoomIn && id <= kImageInterlace) || (id >= kHotspotDelete && id <= kHotspotPaste);
}

}  // namespace

PImageDoc::PImageDoc() { SetKind(kImageDocument); }

PImageDoc::~PImageDoc() = default;

cPictureRef* PImageDoc::GetImage() const { return view_ ? view_->Picture() : nullptr; }

void PImageDoc::OpenURL(const unsigned char* path) {
    if (!view_) throw cThrownResult{kMemFullErr, false};
    if (const ResultCode code = view_->LoadImageFile(path); code != kNoErr) throw cThrownResult{code, false};
    SetTitleAfterOpen();
    view_->Invalidate();
}

void PImageDoc::OpenPicture(cPictureRef* picture) {
    ResultCode code = view_ ? kNoErr : kMemFullErr;
    if (code == kNoErr && picture) {
        picture->AddUse();
        code = view_->SetImage(picture);
    }
    if (code != kNoErr) {
        ReportError(code);
        throw cThrownResult{code, true};
    }
    SetTitleAfterOpen();
    view_->Invalidate();
}

void PImageDoc::SetTitleAfterOpen() {
    cPictureRef* picture = GetImage();
    const cLinkRef* url = picture ? picture->GetUrl() : nullptr;
    Str255 path;
    bool notLocal = true;
    if (url && IsGifOrJpegKind(picture->FileKind()) &&
        url->GetLocalPath(path, nullptr, nullptr, &notLocal, true) == kNoErr && !notLocal) {
        SetPathNameP(path);
        if (frame_) frame_->SetTitleFromPath(path);
        view_->SetChangeCount(0, true);
        return;
    }
    SetPathNameP(reinterpret_cast<const unsigned char*>(""));
    if (url) {
        Str255 name;
        url->GetLastComponent(name);
        RemoveExtension(name);
        Str255 extension;
        GetStandardExtension(extension, kGifTypeIndex);
        AddExtensionIfNone(name, extension);
        if (frame_)
            frame_->SetTitleFromPath(name);
        else
            SetTitle(PStringText(name));
    } else {
        MakeDefaultTitle();
    }
    // The picture exists only in memory as a GIF: it must be saved.
    view_->SetChangeCount(1, false);
}

bool PImageDoc::GetPathSpec(unsigned char* path) {
    cPictureRef* picture = GetImage();
    const cLinkRef* url = picture ? picture->GetUrl() : nullptr;
    bool notLocal = true;
    return url && url->GetLocalPath(path, nullptr, nullptr, &notLocal, true) == kNoErr && !notLocal;
}

ResultCode PImageDoc::WriteGif(const unsigned char* path) {
    cPictureRef* picture = GetImage();
    cPixelImage pixels;
    if (!picture || !picture->CopyPixels(&pixels)) return kMemFullErr;
    cRgbColor color = kWhiteColor;
    view_->GetTransparency(&color);
    return WriteGifFile(pixels, color, view_->IsTransparent(), view_->IsInterlaced(), path);
}

ResultCode PImageDoc::WriteFiles(const unsigned char* gifPath, bool writeGif, bool touchMap, const cImageMap* map) {
    Str255 mapPath;
    PStringAssignBytes(mapPath, gifPath + 1, gifPath[0]);
    if (const ResultCode code = MakeMapFileName(mapPath); code != kNoErr) return code;
    // The map's new content waits in its temporary file until the GIF is
    // written, so that a failure of either leaves both old files.
    cSafeSave mapSave;
    if (touchMap && map) {
        std::unique_ptr<cImageMap> written(MapForFile(*map, gifPath));
        if (!written) return kMemFullErr;
        if (const ResultCode code = mapSave.Begin(mapPath); code != kNoErr) return code;
        cFileStream stream(mapSave.File());
        if (const ResultCode code = WriteServerMapFile(*written, stream); code != kNoErr) return code;
    }
    // The old GIF is kept in memory while a map file waits behind it: when
    // the map's last step fails, the GIF goes back to what it was.
    char* oldGif = nullptr;
    if (writeGif && touchMap && map && FileExists(gifPath, nullptr) == kNoErr)
        if (const ResultCode code = ReadWholeFile(gifPath, &oldGif); code != kNoErr) return code;
    if (writeGif) {
        if (const ResultCode code = WriteGif(gifPath); code != kNoErr) {
            FreeSizedBlock(oldGif);
            return code;
        }
    }
    if (!touchMap) return kNoErr;
    if (map) {
        const ResultCode code = mapSave.Commit();
        if (code != kNoErr && oldGif)
            // The map's failure is the one reported; the GIF's own
            // restoring write is atomic too.
            static_cast<void>(SaveWholeFile(gifPath, oldGif, static_cast<std::int32_t>(SizedBlockSize(oldGif) - 1)));
        FreeSizedBlock(oldGif);
        return code;
    }
    const ResultCode removed = FileDelete(mapPath);
    return removed == kFileNotFoundErr ? kNoErr : removed;
}

void PImageDoc::Save(const unsigned char* path) {
    if (path && path[0] != 0) {
        SaveAs(path);
        return;
    }
    cPictureRef* picture = GetImage();
    ResultCode code = picture && picture->GetImage() ? kNoErr : kMemFullErr;
    Str255 own;
    if (code == kNoErr && IsUntitled()) code = kFileNotFoundErr;
    bool rewrite = false;
    if (code == kNoErr) {
        PStringAssignC(own, GetPathName().c_str());
        if (picture->FileKind() != kJpegFileType) {
            cRgbColor now = kWhiteColor, was = kWhiteColor;
            view_->GetTransparency(&now);
            picture->GetTransparentColor(&was);
            rewrite = view_->IsTransparent() != picture->HasTransparency() ||
                      view_->IsInterlaced() != picture->IsInterlaced() ||
                      (view_->IsTransparent() && (now.red != was.red || now.green != was.green || now.blue != was.blue));
        }
        const cImageMap* map = view_->GetImageMap();
        code = WriteFiles(own, rewrite, MapChanged(map, picture->GetServerMap()), map);
    }
    if (code != kNoErr) {
        ReportError(code);
        throw cThrownResult{code, true};
    }
    view_->CommitImage();
    SetModified(false);
    if (rewrite) RefreshImageViews(picture);
}

void PImageDoc::SaveAs(const unsigned char* path) {
    cPictureRef* picture = GetImage();
    ResultCode code = picture && picture->GetImage() ? kNoErr : kMemFullErr;
    if (code == kNoErr) code = WriteFiles(path, true, true, view_->GetImageMap());
    if (code == kNoErr) {
        if (IsUntitled()) {
            cLinkRef link;
            code = link.SetFromPath(path, nullptr, 0);
            if (code == kNoErr) code = picture->SetUrl(link);
            if (code == kNoErr) SetPathNameP(path);
        } else {
            // The new file is shown from now on, with what it says.
            code = view_->LoadImageFile(path);
            if (code == kNoErr) {
                SetPathNameP(path);
                view_->Invalidate();
            }
        }
    }
    if (code != kNoErr) {
        ReportError(code);
        throw cThrownResult{code, true};
    }
    if (frame_) frame_->SetTitleFromPath(path);
    view_->CommitImage();
    SetModified(false);
    RefreshImageViews(GetImage());
}

void PImageDoc::Revert() {
    cPictureRef* picture = GetImage();
    if (!picture || !view_) return;
    picture->AddUse();
    // SetImage gives up the view's own use first: the one just added keeps
    // the record alive.
    if (const ResultCode code = view_->SetImage(picture); code != kNoErr) {
        ReportError(code);
        return;
    }
    view_->Invalidate();
    view_->SetChangeCount(0, true);
    SetModified(false);
}

bool PImageDoc::DoFileSave() {
    if (IsUntitled()) return DoSave(nullptr, true);
    Str255 path;
    PStringAssignC(path, GetPathName().c_str());
    return DoSave(path, true);
}

std::int32_t PImageDoc::GetCommandState(std::uint32_t id, bool& enabled, bool& usesCheck, std::uint16_t& mark,
                                        unsigned char* itemText) {
    cPictureRef* picture = GetImage();
    switch (id) {
    case kSaveAsCommand: enabled = picture && picture->FileKind() != kJpegFileType; break;
    case kSaveCommand: enabled = IsModified() || IsUntitled(); break;
    case kRevertCommand: enabled = IsModified() && !IsUntitled(); break;
    case kPrintSetupCommand:
    case kPrintCommand: enabled = false; break;
    default: return PCommonDoc::GetCommandState(id, enabled, usesCheck, mark, itemText);
    }
    usesCheck = false;
    mark = 0;
    return 0;
}

bool PImageDoc::DoCommand(std::uint32_t id, std::int32_t parameter) {
    switch (id) {
    // Both report a failure where it arose and leave the document changed.
    case kSaveCommand: static_cast<void>(DoFileSave()); return true;
    case kSaveAsCommand: static_cast<void>(DoSave(nullptr, true)); return true;
    case kRevertCommand: Revert(); return true;
    default: return PCommonDoc::DoCommand(id, parameter);
    }
}

// ---------------------------------------------------------------- the frame

const platform::CommandMap* cImageWindow::GetCommandMap() const {
    static const platform::CommandMap map = [this] {
        platform::CommandMap m(PCommonWindow::GetCommandMap());
        // The view's commands first, then the document's: neither is a
        // command target of its own.
        const auto state = [](platform::CommandTarget& target, platform::CommandState& command) {
            auto& frame = static_cast<cImageWindow&>(target);
            cCommandHandler* handler = frame.GetActiveView();
            if (!IsViewCommand(command.Id())) handler = frame.GetActiveDocument();
            if (handler) handler->OnUpdateCommand(command);
            else command.Enable(false);
        };
        const auto run = [](platform::CommandTarget& target, std::uint32_t id) {
            auto& frame = static_cast<cImageWindow&>(target);
            cCommandHandler* handler = frame.GetActiveView();
            if (!IsViewCommand(id)) handler = frame.GetActiveDocument();
            // A command's failure is shown once, and the next one runs as usual.
            try {
                if (handler) handler->OnCommand(id);
            } catch (const cThrownResult& thrown) {
                if (!thrown.shown) ReportError(thrown.code);
            } catch (ResultCode code) {
                ReportError(code);
            }
        };
        m.OnDo(kImageZoomIn, kImageInterlace, run).OnState(kImageZoomIn, kImageInterlace, state);
        m.OnDo(kHotspotDelete, kHotspotPaste, run).OnState(kHotspotDelete, kHotspotPaste, state);
        for (std::uint32_t id : {kSaveCommand, kSaveAsCommand, kRevertCommand, kPrintSetupCommand, kPrintCommand})
            m.OnDo(id, run).OnState(id, state);
        return m;
    }();
    return &map;
}

void cImageWindow::OnDestroy() {
    // The drop target goes while the view's window still exists.
    DestroyDropTarget();
    CVectorFrame::OnDestroy();
    if (PCommonDoc* document = GetActiveDocument()) {
        if (auto* image = dynamic_cast<PImageDoc*>(document)) image->SetView(nullptr);
        delete document;
    }
    SetActiveView(nullptr);
    SetClientView(nullptr);
}

platform::ChildWindow* MakeImageWindow(platform::Document& document) {
    auto* imageDoc = dynamic_cast<PImageDoc*>(&document);
    cHtmlApp* app = GetApp();
    platform::MainWindow* main = app ? app->GetMainWindow() : nullptr;
    if (!imageDoc || !main) return nullptr;
    auto* frame = new (std::nothrow) cImageWindow(*main);
    if (!frame) return nullptr;
    if (!frame->LoadFrame(FormatClassGuid(kImageWindowClass), kImageTemplateId, std::string(), nullptr, nullptr)) {
        delete frame;
        return nullptr;
    }
    ImageView* view = ImageView::CreateInFrame(*frame);
    if (!view) {
        delete frame;
        return nullptr;
    }
    view->SetParentFrame(frame);
    imageDoc->SetView(view);
    imageDoc->SetFrame(frame);
    imageDoc->SetActiveView(view);
    frame->CreateDropTarget();  // links dropped on hotspots
    return frame;
}
