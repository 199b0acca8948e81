// The writers of plug-ins and movies (EMBED) and applets (APPLET with its
// PARAM lines and alternate content).
#include <string>

#include "elements/applet_element.h"
#include "elements/plugin_element.h"
#include "elements/tag_holders.h"
#include "html/html_writer.h"

namespace {

// Turns a plug-in or applet element into its tag. Both writers fill a holder from the element,
// then emit name, address, box attributes and extra attributes in that order and close the start
// tag. The applet writer goes on with parameters, alternate content and an end tag. A failed write
// ends the method, which returns failure_, the state shared by the whole writer. The hard part is
// the applet's class URL, which has to be split again into CODEBASE and CODE. The names below are
// indexed by the holder's align value, 0 to 4.
constexpr const char* kImageAlignNames[5] = {"BOTTOM", "MIDDLE", "TOP", "LEFT", "RIGHT"};

// WIDTH, HEIGHT, ALIGN, BORDER, HSPACE and VSPACE, each when given.
ResultCode WriteBoxAttrs(cHtmlWriter& writer, std::int32_t width, std::int32_t height,
                         std::uint8_t align, std::int32_t border, std::int32_t hspace,
                         std::int32_t vspace) {
    ResultCode r = kNoErr;
    // -1 stands for a number that was not given, so a WIDTH of 0 is still written. After a failure
    // r skips the remaining lines and is returned unchanged.
    if (width != -1) r = writer.WriteNumAttr("WIDTH", width, false);
    if (r == kNoErr && height != -1) r = writer.WriteNumAttr("HEIGHT", height, false);
    // An align of 5 or more has no name in the table, so it leaves ALIGN out; the test also keeps
    // the index in range.
    if (r == kNoErr && align < 5) r = writer.WriteAttr("ALIGN", kImageAlignNames[align]);
    if (r == kNoErr && border != -1) r = writer.WriteNumAttr("BORDER", border, false);
    if (r == kNoErr && hspace != -1) r = writer.WriteNumAttr("HSPACE", hspace, false);
    if (r == kNoErr && vspace != -1) r = writer.WriteNumAttr("VSPACE", vspace, false);
    return r;
}

// True when tail matches whole path parts at the end of url: "a/Foo.class" ends with "Foo.class",
// "a/MyFoo.class" does not, as the character before the match must be a slash. The strict size
// test comes first because it keeps the unsigned subtractions from wrapping and leaves room for
// that slash.
bool EndsWithPath(const std::string& url, const std::string& tail) {
    return url.size() > tail.size() && url.compare(url.size() - tail.size(), tail.size(), tail) == 0 &&
           url[url.size() - tail.size() - 1] == '/';
}

} // namespace

// An element that is not a plug-in still gets an EMBED tag, built from the holder's initial values
// and without SRC. No end tag follows.
ResultCode cHtmlWriter::WriteEmbed(const cRunObject* element) {
    const auto* plugin = dynamic_cast<const cPluginElement*>(element);
    cEmbedAttrs holder(nullptr, false);
    if (plugin) plugin->GetAttrs(&holder);
    if (WriteTagOpen(kTokEmbed, false) != kNoErr) return failure_;
    if (holder.name.IsGiven() && WriteAttrN("NAME", holder.name.text, holder.name.length) != kNoErr)
        return failure_;
    if (plugin && WriteUrlAttr("SRC", plugin->GetSource(), true) != kNoErr) return failure_;
    if (WriteBoxAttrs(*this, holder.width, holder.height, holder.align, holder.border,
                      holder.hspace, holder.vspace) != kNoErr)
        return failure_;
    // Every attribute the plug-in does not know travels as its parameter.
    if (WriteExtraAttrs(holder.params) != kNoErr) return failure_;
    holder.params = nullptr;
    return WriteToken(kTokClose, false, false);
}

// An element that is not an applet gets the tag pair without CODEBASE, CODE, parameters or
// content. inPre changes nothing but the last two flags of the end tag.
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
            const std::string url = source->URL();
            const std::string& readCode = applet->Code();
            // The whole URL is what CODE said, so there is no folder to name and CODEBASE stays
            // out.
            if (!readCode.empty() && url == readCode) {
                code = readCode;
            } else if (!readCode.empty() && EndsWithPath(url, readCode)) {
                // Splitting the class URL anywhere else would name another
                // class (a package path in CODE): CODE stays as read and
                // CODEBASE is the folder it is found in, relative to the page.
                code = readCode;
                // The cut keeps the final slash: "a/pkg/Foo.class" with CODE "pkg/Foo.class"
                // leaves "a/".
                std::string base = url.substr(0, url.size() - readCode.size());
                if (documentPath_) {
                    cLinkRef folder, relative;
                    if (const ResultCode r = folder.SetURL(base.data(), static_cast<std::int32_t>(base.size()));
                        r != kNoErr) {
                        // The returned failure_ has to carry r, but an earlier failure stays in
                        // place.
                        if (failure_ == kNoErr) failure_ = r;
                        return failure_;
                    }
                    if (const ResultCode r = MakeRelativeLink(folder, &relative);
                        r != kNoErr) {
                        if (failure_ == kNoErr) failure_ = r;
                        return failure_;
                    }
                    base = relative.URL() ? relative.URL() : "";
                }
                // The final slash follows the CODEBASE as it was read: without one there,
                // "../classes/" becomes "../classes". A base of just "/" is kept, since dropping
                // its slash would leave nothing.
                const bool slash = !applet->CodeBase().empty() && applet->CodeBase().back() == '/';
                if (!slash && base.size() > 1 && base.back() == '/') base.pop_back();
                codeBase = base;
                hasCodeBase = !base.empty();
            } else {
                cLinkRef relative;
                // written points into url or relative, so both must stay alive until text has
                // copied it.
                const char* written = url.c_str();
                if (documentPath_) {
                    if (const ResultCode r = MakeRelativeLink(*source, &relative);
                        r != kNoErr) {
                        if (failure_ == kNoErr) failure_ = r;
                        return failure_;
                    }
                    written = relative.URL() ? relative.URL() : "";
                }
                const std::string text(written);
                const std::size_t last = text.rfind('/');
                // With no usable CODE the last slash decides: "a/b/Foo.class" gives CODEBASE "a/b"
                // and CODE "Foo.class", and a text without a slash is all CODE.
                if (last == std::string::npos) {
                    code = text;
                } else {
                    codeBase = text.substr(0, last);
                    hasCodeBase = true;
                    code = text.substr(last + 1);
                }
            }
        } else {
            // Without a class URL the attributes go back as they were read.
            hasCodeBase = applet->CodeBaseGiven();
            codeBase = applet->CodeBase();
            code = applet->Code();
        }
        // The flag decides here, not the length, so a CODEBASE that was read as empty goes back as
        // empty. CODE is left out when empty.
        if (hasCodeBase && WriteAttrN("CODEBASE", codeBase.data(),
                                      static_cast<std::int32_t>(codeBase.size())) != kNoErr)
            return failure_;
        if (!code.empty() &&
            WriteAttrN("CODE", code.data(), static_cast<std::int32_t>(code.size())) != kNoErr)
            return failure_;
    }
    if (WriteBoxAttrs(*this, holder.width, holder.height, holder.align, holder.border,
                      holder.hspace, holder.vspace) != kNoErr)
        return failure_;
    if (WriteExtraAttrs(element->ExtraAttrs()) != kNoErr) return failure_;
    if (WriteToken(kTokClose, true, false) != kNoErr) return failure_;
    if (const cAttrList* params = applet ? applet->Params() : nullptr) {
        for (std::int32_t i = 0; i < params->Count(); ++i) {
            const char* name = nullptr;
            const char* value = nullptr;
            // An entry that Get refuses is skipped without ending the loop. A null name or value
            // drops just that attribute, not the PARAM.
            if (!params->Get(i, &name, &value)) continue;
            if (WriteTagOpen(kTokParam, true) != kNoErr) return failure_;
            if (name && WriteAttr("NAME", name) != kNoErr) return failure_;
            if (value && WriteAttr("VALUE", value) != kNoErr) return failure_;
            if (WriteToken(kTokClose, true, false) != kNoErr) return failure_;
        }
    }
    std::int32_t length = 0;
    const char* inner = applet ? applet->GetText(&length) : nullptr;
    // The content goes out by its length through WriteBytes, followed by a line end. length starts
    // at 0, so nothing is written unless GetText supplies content.
    if (inner && length > 0 && (WriteBytes(inner, length) != kNoErr || WriteLineEnd() != kNoErr))
        return failure_;
    return WriteTag(kTokApplet, false, !inPre, !inPre);
}
