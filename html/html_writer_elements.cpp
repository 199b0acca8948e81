// The element writers of cHtmlWriter, the FRAMESET text of a frame-set page,
// the client-side maps of the images written, and the export of pictures
// that HTML cannot show as GIF files.
#include <cmath>
#include <cstring>

#include "elements/frame_set.h"
#include "elements/image_map.h"
#include "elements/tag_holders.h"
#include "elements/writable_element.h"
#include "engine/run_object.h"
#include "html/map_link.h"
#include "html/html_writer.h"
#include "html/tag_vocabulary.h"
#include "toolbox/error_report.h"
#include "toolbox/file_types.h"
#include "toolbox/image_codecs.h"
#include "toolbox/preferences.h"
#include "toolbox/text_compare.h"

namespace {

constexpr const char* kImageAlignNames[5] = {"BOTTOM", "MIDDLE", "TOP", "LEFT", "RIGHT"};
constexpr std::int32_t kGifExtensionIndex = 4;

bool LinksEqual(const cLinkRef* a, const cLinkRef* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return a->Equals(*b);
}

const cWritableElement* Writable(const cRunObject* element) {
    return dynamic_cast<const cWritableElement*>(element);
}

} // namespace

ResultCode cHtmlWriter::WriteElement(const cRunObject* element, bool inPre) {
    if (!element || failure_ != kNoErr) return failure_;
    const cRunObject* outer = currentRun_;
    const bool outerPre = inPre_;
    currentRun_ = element;
    inPre_ = inPre;
    switch (element->GetKind()) {
    case MakeFourCC("rule"):
        Keep(WriteRule(element));
        break;
    case MakeFourCC("imag"):
        Keep(WriteImage(element));
        break;
    case MakeFourCC("spac"):
        Keep(WriteSpacer(element));
        break;
    case MakeFourCC("fmrk"):
        Keep(WriteForm(element));
        break;
    case MakeFourCC("ancr"):
        Keep(WriteNamedAnchor(element));
        break;
    case MakeFourCC("html"):
        Keep(WriteRawHtml(element));
        break;
    case MakeFourCC("jsrn"):
        Keep(WriteScriptRef(element));
        break;
    case MakeFourCC("hjsr"):
        Keep(WriteInlineScript(element));
        break;
    case MakeFourCC("plug"):
        Keep(WriteEmbed(element));
        break;
    case MakeFourCC("movi"):
        Keep(WriteMovie(element));
        break;
    case MakeFourCC("java"):
        Keep(WriteApplet(element, inPre));
        break;
    case MakeFourCC("tabl"):
        Keep(WriteTable(element));
        break;
    case MakeFourCC("inpt"):
    case MakeFourCC("area"):
    case MakeFourCC("slct"):
    case MakeFourCC("butt"):
    case MakeFourCC("ctrl"):
        Keep(WriteFormField(element));
        break;
    default:
        break;
    }
    currentRun_ = outer;
    inPre_ = outerPre;
    return failure_;
}

ResultCode cHtmlWriter::WriteRule(const cRunObject* element) {
    const cWritableElement* source = Writable(element);
    cHrAttrs holder(nullptr, false);
    if (source) source->GetAttrs(&holder);
    if (WriteLineEnd() != kNoErr || WriteTagOpen(kTokHr, false) != kNoErr) return failure_;
    if (holder.align != -1 &&
        WriteAttr("ALIGN", holder.align == 0 ? "CENTER" : holder.align == 2 ? "RIGHT" : "LEFT"))
        return failure_;
    if (holder.width != -1 && WriteNumAttr("WIDTH", holder.width, holder.widthPercent != 0))
        return failure_;
    if (holder.size != -1 && WriteNumAttr("SIZE", holder.size, false)) return failure_;
    if (holder.noShade && WriteAttr("NOSHADE", nullptr)) return failure_;
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr) return failure_;
    return WriteToken(kTokClose, true, false);
}

ResultCode cHtmlWriter::WriteLinkChange(const cLinkRef* link) {
    if (LinksEqual(link, writtenLink_)) return failure_;
    // Styles and FONT are closed with the old link, and a new link opens
    // outside them, so that A never straddles them.
    if (writtenLink_ || !styleStack_.empty() || written_.HasFont()) Keep(CloseFontAndLink());
    if (link) {
        if (WriteTagOpen(kTokA, false) != kNoErr || WriteUrlAttr("HREF", link, true) != kNoErr ||
            WriteExtraAttrs(link->GetExtraAttrs()) != kNoErr ||
            WriteToken(kTokClose, false, false) != kNoErr)
            return failure_;
    }
    writtenLink_ = link;
    wantedLink_ = link;
    return failure_;
}

ResultCode cHtmlWriter::WriteImage(const cRunObject* element) {
    const cWritableElement* source = Writable(element);
    if (WriteLinkChange(element->GetLink()) != kNoErr) return failure_;
    const bool input = source && source->IsInputImage();
    cInputAttrs holder(nullptr, false);
    if (input) {
        if (WriteTagOpen(kTokInput, false) != kNoErr || WriteAttr("TYPE", "IMAGE") != kNoErr)
            return failure_;
        std::int32_t length = 0;
        const char* name = source->GetName(&length);
        if (name && WriteAttrN("NAME", name, length) != kNoErr) return failure_;
    } else if (WriteTagOpen(kTokImg, false) != kNoErr) {
        return failure_;
    }
    if (source) source->GetAttrs(&holder);
    cWritablePicture* picture = source ? source->GetPicture() : nullptr;
    if (ExportPictureAsGif(picture) != kNoErr) return failure_;
    const cLinkRef* url =
        picture ? picture->GetUrl() : (source ? source->GetPictureUrl() : nullptr);
    if (WriteUrlAttr("SRC", url, true) != kNoErr) return failure_;
    if (holder.width != -1 && WriteNumAttr("WIDTH", holder.width, false)) return failure_;
    if (holder.height != -1 && WriteNumAttr("HEIGHT", holder.height, false)) return failure_;
    if (holder.align < 5 && WriteAttr("ALIGN", kImageAlignNames[holder.align])) return failure_;
    if (!input && holder.alt.IsGiven() &&
        WriteAttrN("ALT", holder.alt.text, holder.alt.length) != kNoErr)
        return failure_;
    if (holder.border != -1 && WriteNumAttr("BORDER", holder.border, false)) return failure_;
    if (holder.hspace != -1 && WriteNumAttr("HSPACE", holder.hspace, false)) return failure_;
    if (holder.vspace != -1 && WriteNumAttr("VSPACE", holder.vspace, false)) return failure_;
    if (!input) {
        if (holder.imageMap && holder.useMap.IsGiven()) {
            if (WriteAttrN("USEMAP", holder.useMap.text, holder.useMap.length) != kNoErr ||
                AddClientMap(holder.imageMap, holder.useMap.text, holder.useMap.length) != kNoErr)
                return failure_;
        }
        if (holder.isMap && WriteAttr("ISMAP", nullptr) != kNoErr) return failure_;
    }
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr) return failure_;
    return WriteToken(kTokClose, false, false);
}

ResultCode cHtmlWriter::AddClientMap(const cImageMap* map, const char* useMap,
                                     std::int32_t length) {
    // A cell's maps are written with the page's, after the body.
    if (sink_) return failure_ = sink_->AddClientMap(map, useMap, length);
    if (length > 63) length = 63;
    for (const cClientMap& entry : clientMaps_) {
        if (EqualsIgnoringCase(entry.useMap, static_cast<std::int32_t>(std::strlen(entry.useMap)),
                               useMap, length))
            return failure_;
    }
    cClientMap entry{};
    entry.map = map;
    std::memcpy(entry.useMap, useMap, static_cast<std::size_t>(length));
    entry.useMap[length] = 0;
    clientMaps_.push_back(entry);
    return failure_;
}

ResultCode cHtmlWriter::WriteSpacer(const cRunObject* element) {
    const cWritableElement* source = Writable(element);
    cSpacerAttrs holder(nullptr, false);
    if (source) source->GetAttrs(&holder);
    // Inside PRE a line end is a line of the text, so none is added there.
    const bool vertical = holder.orientation == 0;
    const bool ownLine = vertical && !inPre_;
    if (ownLine && WriteLineEnd() != kNoErr) return failure_;
    if (WriteTagOpen(kTokSpacer, false) != kNoErr ||
        WriteAttr("TYPE", vertical ? "VERTICAL" : "HORIZONTAL") != kNoErr)
        return failure_;
    if (holder.size != -1 && WriteNumAttr("SIZE", holder.size, false) != kNoErr) return failure_;
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr) return failure_;
    return WriteToken(kTokClose, ownLine, false);
}

ResultCode cHtmlWriter::WriteForm(const cRunObject* element) {
    const cWritableElement* source = Writable(element);
    cFormAttrs holder(nullptr, false);
    if (source) source->GetAttrs(&holder);
    // In PRE a line end would be a line of the text.
    if (formOpen_ && WriteTag(kTokForm, false, !inPre_, !inPre_) != kNoErr) return failure_;
    formOpen_ = 0;
    if (WriteTagOpen(kTokForm, false) != kNoErr) return failure_;
    if (source && WriteUrlAttr("ACTION", source->GetAction(), true) != kNoErr) return failure_;
    // Only what the page gave is written: no METHOD or ENCTYPE is invented.
    if (holder.method == 0 && WriteAttr("METHOD", "POST") != kNoErr) return failure_;
    if (holder.method == 1 && WriteAttr("METHOD", "GET") != kNoErr) return failure_;
    if (holder.encType.IsGiven() &&
        WriteAttrN("ENCTYPE", holder.encType.text, holder.encType.length) != kNoErr)
        return failure_;
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr) return failure_;
    if (WriteToken(kTokClose, false, false) != kNoErr) return failure_;
    formOpen_ = 1;
    return failure_;
}

ResultCode cHtmlWriter::WriteNamedAnchor(const cRunObject* element) {
    const cWritableElement* source = Writable(element);
    std::int32_t length = 0;
    const char* name = source ? source->GetName(&length) : nullptr;
    if (WriteTagOpen(kTokA, false) != kNoErr) return failure_;
    if ((name ? WriteAttrN("NAME", name, length) : WriteAttr("NAME", "?")) != kNoErr)
        return failure_;
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr ||
        WriteToken(kTokClose, false, false) != kNoErr)
        return failure_;
    return WriteTag(kTokA, false, false, false);
}

ResultCode cHtmlWriter::WriteRawHtml(const cRunObject* element) {
    const cWritableElement* source = Writable(element);
    std::int32_t length = 0;
    const char* text = source ? source->GetText(&length) : nullptr;
    if (!text) return failure_;
    if ((element->GetFlags() & kRunHasLink) && WriteLinkChange(element->GetLink()) != kNoErr)
        return failure_;
    const bool comment = source->IsComment();
    if (WriteChar('<') != kNoErr) return failure_;
    if (comment && WriteBytes("!--", 3) != kNoErr) return failure_;
    if (WriteBytes(text, length) != kNoErr) return failure_;
    if (comment && WriteBytes("--", 2) != kNoErr) return failure_;
    if (!comment && RawTextRunsToEnd(text, length)) return failure_;
    return WriteChar('>');
}

ResultCode cHtmlWriter::WriteScriptRef(const cRunObject* element) {
    const cWritableElement* source = Writable(element);
    BeginTag();
    if (WriteString("<SCRIPT ", false, false) != kNoErr) return failure_;
    // The LANGUAGE given to a script without attributes of its own comes
    // back as its extra attribute, after SRC: written there, it reads and
    // writes again the same.
    if (source && WriteUrlAttr("SRC", source->GetSource(), true) != kNoErr) return failure_;
    if (!element->ExtraAttrs() && WriteAttr("LANGUAGE", "JavaScript") != kNoErr) return failure_;
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr) return failure_;
    return WriteString("></SCRIPT>", false, false);
}

ResultCode cHtmlWriter::WriteInlineScript(const cRunObject* element) {
    const cWritableElement* source = Writable(element);
    std::int32_t length = 0;
    const char* text = source ? source->GetText(&length) : nullptr;
    if (WriteStyleTag(18, true) != kNoErr) return failure_;
    if (text && WriteBytes(text, length) != kNoErr) return failure_;
    return WriteStyleTag(18, false);
}

// Frame sets

ResultCode cHtmlWriter::WriteFrameset(const cFrameSetGrid& grid) {
    if (WriteTagOpen(kTokFrameset, true) != kNoErr || WriteBytes("  ", 2) != kNoErr)
        return failure_;
    if (WriteBytes(grid.attrText + 1, grid.attrText[0]) != kNoErr) return failure_;
    if (WriteBytes("  ", 2) != kNoErr || WriteExtraAttrs(grid.ExtraAttrs()) != kNoErr ||
        WriteToken(kTokClose, true, false) != kNoErr)
        return failure_;
    ++depth_;
    for (std::int32_t i = 0; i < grid.CellCount() && failure_ == kNoErr; ++i) {
        const cFrameCell* cell = grid.Cell(i);
        if (!cell) continue;
        if (cell->kind == kFrameCellNestedSet) {
            if (cell->nested) Keep(WriteFrameset(*cell->nested));
        } else {
            Keep(WriteFrame(*cell));
        }
    }
    --depth_;
    if (failure_ != kNoErr) return failure_;
    return WriteTag(kTokFrameset, false, true, true);
}

ResultCode cHtmlWriter::WriteFrame(const cFrameCell& cell) {
    if (WriteTagOpen(kTokFrame, true) != kNoErr) return failure_;
    if (cell.src && WriteAttrN("SRC", cell.src, cell.srcLength) != kNoErr) return failure_;
    if (cell.name && WriteAttrN("NAME", cell.name, cell.nameLength) != kNoErr) return failure_;
    if (cell.scrolling != -1 && WriteAttr("SCROLLING", cell.scrolling == 1 ? "YES" : "NO"))
        return failure_;
    if (cell.marginWidth != -1 && WriteNumAttr("MARGINWIDTH", cell.marginWidth, false))
        return failure_;
    if (cell.marginHeight != -1 && WriteNumAttr("MARGINHEIGHT", cell.marginHeight, false))
        return failure_;
    if (WriteAttr(cell.resize ? "RESIZE" : "NORESIZE", nullptr) != kNoErr) return failure_;
    if (WriteExtraAttrs(cell.extraAttrs) != kNoErr) return failure_;
    return WriteToken(kTokClose, true, false);
}

// Client-side maps

ResultCode cHtmlWriter::WriteClientMaps() {
    for (const cClientMap& entry : clientMaps_) {
        const std::int32_t length = static_cast<std::int32_t>(std::strlen(entry.useMap));
        const char* name = length > 0 ? entry.useMap + 1 : entry.useMap;
        if (WriteClientMap(name, length > 0 ? length - 1 : 0, entry.map) != kNoErr)
            return failure_;
    }
    if (!page_.maps) return failure_;
    for (std::int32_t i = 0; i < page_.maps->Count(); ++i) {
        const cClientMapEntry& entry = page_.maps->Entry(i);
        const char* name = reinterpret_cast<const char*>(entry.name + 1);
        bool written = false;
        for (const cClientMap& image : clientMaps_) {
            const std::int32_t length = static_cast<std::int32_t>(std::strlen(image.useMap));
            if (length > 0 && EqualsIgnoringCase(image.useMap + 1, length - 1, name, entry.name[0]))
                written = true;
        }
        for (std::int32_t k = 0; k < i && !written; ++k) {
            const unsigned char* other = page_.maps->Entry(k).name;
            written = EqualsIgnoringCase(reinterpret_cast<const char*>(other + 1), other[0], name,
                                         entry.name[0]);
        }
        if (!written && WriteClientMap(name, entry.name[0], entry.map) != kNoErr) return failure_;
    }
    return failure_;
}

ResultCode cHtmlWriter::WriteClientMap(const char* name, std::int32_t length,
                                       const cImageMap* map) {
    if (WriteLineEnd() != kNoErr || WriteTagOpen(kTokMap, false) != kNoErr ||
        WriteAttrN("Name", name, length) != kNoErr || WriteToken(kTokClose, true, false) != kNoErr)
        return failure_;
    for (std::int32_t i = 0; map && i < map->Count(); ++i)
        if (WriteArea(map->Area(i)) != kNoErr) return failure_;
    return WriteTag(kTokMap, false, true, false);
}

ResultCode cHtmlWriter::WriteArea(const cImageMapArea& area) {
    // The DTD's own names: "Polygon" is none of them.
    static constexpr const char* kShapes[3] = {"RECT", "CIRCLE", "POLY"};
    if (WriteTagOpen(kTokArea, true) != kNoErr) return failure_;
    if (area.shape >= 0 && area.shape <= 2 && WriteAttr("Shape", kShapes[area.shape]) != kNoErr)
        return failure_;
    if (WriteAreaCoords(area) != kNoErr) return failure_;
    if (const cLinkRef* link = area.GetUrl()) {
        if (WriteUrlAttr("HREF", link, true) != kNoErr) return failure_;
    }
    if (WriteExtraAttrs(area.GetLinkExtras()) != kNoErr) return failure_;
    return WriteToken(kTokClose, true, false);
}

ResultCode cHtmlWriter::WriteAreaCoords(const cImageMapArea& area) {
    cPointList points;
    const ResultCode r = area.GetPoints(points);
    if (r != kNoErr) return failure_ = r;
    std::string text = " coords = \"";
    const auto add = [&text](long value) { text += std::to_string(value); };
    if (area.shape == kAreaCircle && points.Count() >= 2) {
        const cShortPoint c = points.Point(0);
        const cShortPoint p = points.Point(1);
        const double dh = static_cast<double>(p.h) - c.h;
        const double dv = static_cast<double>(p.v) - c.v;
        add(c.h);
        text += ',';
        add(c.v);
        text += ',';
        add(static_cast<long>(std::sqrt(dh * dh + dv * dv)));
    } else {
        for (std::int32_t i = 0; i < points.Count(); ++i) {
            const cShortPoint p = points.Point(i);
            if (i > 0) text += ',';
            add(p.h);
            text += ',';
            add(p.v);
        }
    }
    text += "\" ";
    return WriteBytes(text.data(), static_cast<std::int32_t>(text.size()));
}

// Picture export

ResultCode cHtmlWriter::MakeExportPictureFile(unsigned char* path) {
    const cCorePreferences* prefs = GetPreferences();
    if (!prefs) return kParamErr;
    path[0] = 0;
    if (!prefs->IsGlobalImageFolder() && documentPath_) {
        std::int32_t cut = 0;
        for (std::int32_t i = documentPath_[0]; i >= 1; --i) {
            if (documentPath_[i] == '/' || documentPath_[i] == '\\') {
                cut = i;
                break;
            }
        }
        PStringAssignBytes(path, documentPath_ + 1, cut);
    } else {
        prefs->GetImageFolder(path);
        const unsigned char last = path[0] ? path[path[0]] : 0;
        if (last != '/' && last != '\\') {
            if (path[0] >= 255) return kParamErr;
            // A POSIX folder is separated by "/", where "\" is a name byte.
            const unsigned char separator = path[0] > 0 && path[1] == '/' ? '/' : '\\';
            path[0] = static_cast<unsigned char>(path[0] + 1);
            path[path[0]] = separator;
        }
    }
    Str255 stem;
    LoadStringP(stem, 26927, 0);
    if (path[0] + stem[0] > 255) return kParamErr;
    AppendPString(path, stem);
    ResultCode r = MakeUniqueFileName(path, kGifExtensionIndex);
    if (r != kNoErr) return r;
    return FileCreate(path, MakeFourCC("????"), kGifFileType, 0);
}

ResultCode cHtmlWriter::ExportPictureAsGif(cWritablePicture* picture) {
    if (failure_ != kNoErr || !picture || !picture->NeedsExport()) return failure_;
    Str255 path;
    ResultCode r = MakeExportPictureFile(path);
    if (r != kNoErr) return failure_ = r;
    const cPixelImage* image = picture->Lock();
    if (!image) {
        static_cast<void>(FileDelete(path));
        return failure_ = kMemFullErr;
    }
    r = WriteGifFile(*image, picture->GetTransparentColor(), picture->IsTransparent(),
                     picture->IsInterlaced(), path);
    if (r == kNoErr) {
        cLinkRef link;
        r = link.SetFromPath(path, nullptr, 0);
        if (r == kNoErr) r = picture->SetUrl(link);
    } else {
        static_cast<void>(FileDelete(path));
    }
    picture->Unlock();
    if (r != kNoErr) failure_ = r;
    return failure_;
}
