// The writers of plug-ins and movies (EMBED) and applets (APPLET with its
// PARAM lines and alternate content).
#include <string>

#include "elements/applet_element.h"
#include "elements/plugin_element.h"
#include "elements/tag_holders.h"
#include "html/html_writer.h"

namespace {

constexpr const char* kImageAlignNames[5] = {"BOTTOM", "MIDDLE", "TOP", "LEFT", "RIGHT"};

} // namespace

ResultCode cHtmlWriter::WriteEmbed(const cRunObject* element) {
    const auto* plugin = dynamic_cast<const cPluginElement*>(element);
    cEmbedAttrs holder(nullptr, false);
    if (plugin) plugin->GetAttrs(&holder);
    if (WriteTagOpen(kTokEmbed, false) != kNoErr) return failure_;
    if (holder.name.IsGiven() && WriteAttrN("NAME", holder.name.text, holder.name.length) != kNoErr)
        return failure_;
    if (plugin && WriteUrlAttr("SRC", plugin->GetSource(), true) != kNoErr) return failure_;
    if (holder.width != -1 && WriteNumAttr("WIDTH", holder.width, false)) return failure_;
    if (holder.height != -1 && WriteNumAttr("HEIGHT", holder.height, false)) return failure_;
    if (holder.align < 5 && WriteAttr("ALIGN", kImageAlignNames[holder.align])) return failure_;
    if (holder.border != -1 && WriteNumAttr("BORDER", holder.border, false)) return failure_;
    if (holder.hspace != -1 && WriteNumAttr("HSPACE", holder.hspace, false)) return failure_;
    if (holder.vspace != -1 && WriteNumAttr("VSPACE", holder.vspace, false)) return failure_;
    // Every attribute the plug-in does not know travels as its parameter.
    if (WriteExtraAttrs(holder.params) != kNoErr) return failure_;
    holder.params = nullptr;
    return WriteToken(kTokClose, false, false);
}

ResultCode cHtmlWriter::WriteApplet(const cRunObject* element, bool inPre) {
    const auto* applet = dynamic_cast<const cAppletElement*>(element);
    cAppletAttrs holder(nullptr, false);
    if (applet) applet->GetAttrs(&holder);
    if (WriteTagOpen(kTokApplet, false) != kNoErr) return failure_;
    if (holder.name.IsGiven() && WriteAttrN("NAME", holder.name.text, holder.name.length) != kNoErr)
        return failure_;
    if (applet) {
        std::string codeBase, code;
        bool hasCodeBase = false;
        if (const cLinkRef* source = applet->GetSource()) {
            const char* url = source->URL();
            cLinkRef relative;
            if (documentPath_) {
                if (const ResultCode r = relative.MakeRelative(*source, documentPath_, mappings_ != 0);
                    r != kNoErr) {
                    if (failure_ == kNoErr) failure_ = r;
                    return failure_;
                }
                url = relative.URL();
            }
            applet->SplitClassUrl(url, &codeBase, &hasCodeBase, &code);
        } else {
            // Without a class URL the attributes go back as they were read.
            hasCodeBase = applet->CodeBaseGiven();
            codeBase = applet->CodeBase();
            code = applet->Code();
        }
        if (hasCodeBase && WriteAttrN("CODEBASE", codeBase.data(),
                                      static_cast<std::int32_t>(codeBase.size())) != kNoErr)
            return failure_;
        if (!code.empty() &&
            WriteAttrN("CODE", code.data(), static_cast<std::int32_t>(code.size())) != kNoErr)
            return failure_;
    }
    if (holder.width != -1 && WriteNumAttr("WIDTH", holder.width, false)) return failure_;
    if (holder.height != -1 && WriteNumAttr("HEIGHT", holder.height, false)) return failure_;
    if (holder.align < 5 && WriteAttr("ALIGN", kImageAlignNames[holder.align])) return failure_;
    if (holder.border != -1 && WriteNumAttr("BORDER", holder.border, false)) return failure_;
    if (holder.hspace != -1 && WriteNumAttr("HSPACE", holder.hspace, false)) return failure_;
    if (holder.vspace != -1 && WriteNumAttr("VSPACE", holder.vspace, false)) return failure_;
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr) return failure_;
    if (WriteToken(kTokClose, true, false) != kNoErr) return failure_;
    if (const cAttrList* params = applet ? applet->Params() : nullptr) {
        for (std::int32_t i = 0; i < params->Count(); ++i) {
            const char* name = nullptr;
            const char* value = nullptr;
            if (!params->Get(i, &name, &value)) continue;
            if (WriteTagOpen(kTokParam, true) != kNoErr) return failure_;
            if (name && WriteAttr("NAME", name) != kNoErr) return failure_;
            if (value && WriteAttr("VALUE", value) != kNoErr) return failure_;
            if (WriteToken(kTokClose, true, false) != kNoErr) return failure_;
        }
    }
    std::int32_t length = 0;
    const char* inner = applet ? applet->GetText(&length) : nullptr;
    if (inner && length > 0 && (WriteBytes(inner, length) != kNoErr || WriteLineEnd() != kNoErr))
        return failure_;
    return WriteTag(kTokApplet, false, !inPre, !inPre);
}
