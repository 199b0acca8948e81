// Reading EMBED (plug-ins and movies) and APPLET with its PARAM tags and
// alternate content, and building their elements.
#include <cstring>
#include <new>
#include <string>

#include "elements/applet_element.h"
#include "elements/movie_element.h"
#include "elements/plugin_element.h"
#include "elements/tag_holders.h"
#include "html/append_text.h"
#include "html/content_parsers.h"
#include "html/tag_vocabulary.h"
#include "toolbox/file_types.h"
#include "toolbox/memory.h"

namespace {

// Table rows of the movie extensions: ".mov", ".moov", ".mpg".
constexpr std::int32_t kFirstMovieExtension = 7;
constexpr std::int32_t kLastMovieExtension = 9;

// Rows 7, 8 and 9 count as movies. ParseEmbed chooses between MakeMovie and MakePlugin by this
// answer alone, so the two constants must follow any change in the table's order.
bool NamesMovie(const cTagText& src) {
    const std::int32_t index = FindExtensionIndex(src.text, src.length, nullptr, kFileTypeCount);
    return index >= kFirstMovieExtension && index <= kLastMovieExtension;
}

ResultCode SourceLink(cTextStoreWriter& writer, const char* text, std::int32_t length,
                      const unsigned char* path, cLinkRef* link) {
    if (const ResultCode r = link->SetFromAttrs(text, length, nullptr); r != kNoErr) return r;
    return writer.MakeFileUrl(*link, path, false);
}

} // namespace

// An element and an error can come back together: a source that gives no link still makes a
// plug-in, set up with a null link. When no element can be made, out stays null and the result is
// kNoErr, so the caller must test the pointer as well as the result.
ResultCode cTextStoreWriter::MakePlugin(cEmbedAttrs& attrs, const unsigned char* path,
                                        cEmbeddedElement** out) {
    *out = nullptr;
    cLinkRef link;
    const ResultCode r = SourceLink(*this, attrs.src.text, attrs.src.length, path, &link);
    auto* plugin = AllocationAllowed() ? new (std::nothrow) cPluginElement(&engine_) : nullptr;
    if (!plugin) {
        // ParseEmbed does not free the parameters after this call, so without an element to give
        // them to they are freed here.
        delete attrs.params;
        attrs.params = nullptr;
        return kNoErr;
    }
    const ResultCode set = plugin->SetFromAttrs(attrs, r == kNoErr ? &link : nullptr);
    *out = plugin;
    return r != kNoErr ? r : set;
}

ResultCode cTextStoreWriter::MakeMovie(cEmbedAttrs& attrs, const unsigned char* path,
                                       cEmbeddedElement** out) {
    *out = nullptr;
    cLinkRef link;
    const ResultCode r = SourceLink(*this, attrs.src.text, attrs.src.length, path, &link);
    // A movie that does not open stays a movie placeholder: it is not lost.
    cMovieElement* movie = NewMovieElement(&engine_, r == kNoErr ? &link : nullptr);
    if (!movie) {
        delete attrs.params;
        attrs.params = nullptr;
        return kNoErr;
    }
    // The attributes are applied with a copy of the source the movie itself holds once made, not
    // with link, which may have failed.
    cLinkRef source;
    const ResultCode copied = source.CopyFrom(movie->GetSource());
    const ResultCode set = movie->SetFromAttrs(attrs, &source);
    *out = movie;
    if (r != kNoErr) return r;
    return copied != kNoErr ? copied : set;
}

ResultCode cTextStoreWriter::MakeApplet(cAppletAttrs& attrs, const unsigned char* path,
                                        cAppletElement** out) {
    *out = nullptr;
    // Unlike the plug-in and movie makers, this one reports a lack of memory as an error.
    if (!AllocationAllowed()) return kMemFullErr;
    auto* applet = new (std::nothrow) cAppletPreviewElement(&engine_);
    if (!applet) return kMemFullErr;
    cLinkRef link;
    ResultCode r = kNoErr;
    if (attrs.code.IsGiven() && attrs.code.length > 0) {
        std::string url;
        if (attrs.codeBase.IsGiven() && attrs.codeBase.length > 0) {
            url.assign(attrs.codeBase.text, static_cast<std::size_t>(attrs.codeBase.length));
            // back() needs a non-empty string, which the length test above ensures. A base "games"
            // and a code "Chess.class" join to "games/Chess.class"; a base "games/" gives the
            // same.
            if (url.back() != '/') url += '/';
        }
        url.append(attrs.code.text, static_cast<std::size_t>(attrs.code.length));
        r = SourceLink(*this, url.data(), static_cast<std::int32_t>(url.size()), path, &link);
    }
    const ResultCode set = applet->SetFromAttrs(attrs, r == kNoErr ? &link : nullptr);
    *out = applet;
    return r != kNoErr ? r : set;
}

// The first named PARAM creates the list; later ones go into the list the applet already holds. A
// PARAM without a name is passed over with kNoErr.
ResultCode cTextStoreWriter::AddAppletParam(cParamAttrs& attrs, cAppletElement& applet) {
    if (!attrs.name.IsGiven() || attrs.name.length <= 0) return kNoErr;
    cAttrList* list = applet.MutableParams();
    const bool made = !list;
    if (made) {
        list = AllocationAllowed() ? new (std::nothrow) cAttrList : nullptr;
        if (!list) return kMemFullErr;
    }
    const ResultCode r = list->Add(attrs.name.text, attrs.value.text, attrs.name.length,
                                   attrs.value.IsGiven() ? attrs.value.length : 0);
    // A new list is attached after its first entry went in. If Add fails, the applet stays without
    // a list, and the new one, which nobody else holds yet, is deleted here.
    if (made) {
        if (r == kNoErr) return applet.SetParams(list, false);
        delete list;
    }
    return r;
}

// ---------------------------------------------------------------- parsers

ResultCode cTextTagParser::ParseEmbed() {
    // attrs.Parse moves the tokenizer past the attributes, but RawTag has to start from just after
    // the name, so the state is kept for a tag without a usable SRC.
    cHtmlTokenizer::State afterName;
    Tok().SaveState(&afterName);
    cEmbedAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) {
        delete attrs.params;
        return r;
    }
    if (!attrs.src.IsGiven() || attrs.src.length <= 0) {
        // Nothing to build on: the tag is kept as it was written.
        delete attrs.params;
        Tok().RestoreState(afterName);
        return RawTag(false);
    }
    cEmbeddedElement* element = nullptr;
    const ResultCode r = NamesMovie(attrs.src) ? Builder().Writer().MakeMovie(attrs, Path(), &element)
                                               : Builder().Writer().MakePlugin(attrs, Path(), &element);
    // The element is inserted even if r holds an error, so that it is not left without an owner.
    // The caller still gets r; a failed insertion is reported when r is kNoErr.
    if (element) {
        const ResultCode inserted = Builder().InsertObject(element);
        if (r == kNoErr && inserted != kNoErr) return inserted;
    }
    if (r != kNoErr) return r;
    if (!pre_ && (attrs.align == kAlignFloatLeft || attrs.align == kAlignFloatRight)) SkipSpaces();
    return kNoErr;
}

namespace {

// A PARAM the parameter list cannot hold as it was written: without a
// usable NAME, with an empty VALUE, or with attributes of its own.
bool ParamStaysRaw(const cParamAttrs& attrs) {
    // A PARAM with no VALUE at all does go into the list, where AddAppletParam stores it with
    // length 0; a VALUE that is given but empty keeps the tag raw.
    return !attrs.name.IsGiven() || attrs.name.length <= 0 || attrs.ExtraAttrs() ||
           (attrs.value.IsGiven() && attrs.value.length <= 0);
}

bool HoldsLineEnd(const std::string& space) {
    return space.find('\r') != std::string::npos || space.find('\n') != std::string::npos;
}

} // namespace

// Reads up to the applet's end tag or the end of the text, sending PARAMs to the applet's list and
// gathering the rest as source text for its parameter block. Until InsertObject is called the
// applet belongs to this function, so every error exit between its making and that call releases
// it.
ResultCode cTextTagParser::ParseApplet() {
    cAppletAttrs attrs(Tok().Cursor(), false);
    if (const ResultCode r = attrs.Parse(); r != kNoErr) return r;
    cAppletElement* applet = nullptr;
    if (const ResultCode r = Builder().Writer().MakeApplet(attrs, Path(), &applet); r != kNoErr) {
        if (applet) applet->Release();
        return r;
    }
    if (!applet) return kNoErr;
    // The content other than PARAM, as written: white space inside it is
    // kept, a run holding a line end becomes one preferred line end, and
    // white space around the whole is dropped (the writer puts its own).
    std::string inner;
    std::string space;
    // The pending space is written when a further piece follows it, so leading and trailing runs
    // vanish. A PARAM that went into the list adds no piece, so the blanks before and after it
    // join into one run.
    auto add = [&](const char* from, const char* to) {
        if (!inner.empty() && !space.empty()) {
            if (HoldsLineEnd(space)) {
                std::int32_t n = 0;
                const char* end = PreferredLineEnd(&n);
                inner.append(end, static_cast<std::size_t>(n));
            } else {
                inner += space;
            }
        }
        space.clear();
        inner.append(from, static_cast<std::size_t>(to - from));
    };
    ResultCode r = kNoErr;
    for (;;) {
        const std::int32_t t = Tok().NextToken();
        if (t == kTokenSpace) {
            space.append(Tok().TokenStart(), static_cast<std::size_t>(Tok().Position() - Tok().TokenStart()));
        } else if (t == kTokenEnd) {
            // The end token is put back so that the enclosing parser meets it too.
            Unread();
            break;
        } else if (t == kTagAPPLET && IsEnd()) {
            SkipWhole();
            break;
        } else if (t == kTagPARAM && !IsEnd()) {
            // Taken before Parse moves on: from here to the position after it is the whole tag, as
            // a raw PARAM is copied.
            const char* from = Tok().TokenStart();
            cParamAttrs param(Tok().Cursor(), false);
            if ((r = param.Parse()) != kNoErr) break;
            if (ParamStaysRaw(param))
                add(from, Tok().Position());
            else if ((r = Builder().Writer().AddAppletParam(param, *applet)) != kNoErr)
                break;
        } else if (t == kTokenChar) {
            add(Tok().TokenStart(), Tok().Position());
        } else {
            const char* from = Tok().TokenStart();
            SkipWhole();
            add(from, Tok().Position());
        }
    }
    if (r == kNoErr && !inner.empty()) {
        auto* block = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(inner.size())));
        if (!block) {
            r = kMemFullErr;
        } else {
            std::memcpy(block, inner.data(), inner.size());
            static_cast<void>(applet->SetParamBlock(block, false)); // taking a block cannot fail
        }
    }
    if (r != kNoErr) {
        applet->Release();
        return r;
    }
    if (const ResultCode inserted = Builder().InsertObject(applet); inserted != kNoErr)
        return inserted;
    // The writer ends the APPLET with a line end, which is no blank of the
    // text.
    if (!pre_) SkipSpaces();
    return kNoErr;
}
