// The engine dump of plug-ins, movies and applets (used by `engine`).
#include <cstring>
#include <string>

#include "elements/applet_element.h"
#include "elements/movie_element.h"
#include "elements/plugin_element.h"
#include "platform/movie_player.h"
#include "probe.h"

namespace probe {

// The fields after the kind; empty for other elements.
std::string EmbedElementText(const cRunObject* object) {
    // An object that fails this cast, a null pointer included, gives the empty string. The movie
    // and applet parts further down are therefore reached only by objects that are plug-in
    // elements too.
    const auto* plugin = dynamic_cast<const cPluginElement*>(object);
    if (!plugin) return {};
    std::string out;
    if (const cLinkRef* source = plugin->GetSource())
        out += " link " + Escaped(source->URL(), std::strlen(source->URL()));
    out += " size " + std::to_string(plugin->Width()) + " " + std::to_string(plugin->Height());
    out += " align " + std::to_string(plugin->GetAlignment());
    out += " hspace " + std::to_string(plugin->HSpace()) + " vspace " +
           std::to_string(plugin->VSpace());
    // A border of -1 stands for none given and prints nothing, while a border of 0 still prints "
    // border 0".
    if (plugin->Border() != -1) out += " border " + std::to_string(plugin->Border());
    // The name is a length byte followed by its characters, so the bytes 3, a, b, c give the text
    // abc.
    if (const unsigned char* name = plugin->Name())
        out += " name " + Escaped(reinterpret_cast<const char*>(name + 1), name[0]);
    // A list that exists but holds no entries still prints the bare word " param".
    if (const cAttrList* params = plugin->Params()) {
        out += " param";
        for (std::int32_t i = 0; i < params->Count(); ++i) {
            // Both pointers start as null for each entry. A parameter whose value stays null
            // prints its name alone, while an empty value keeps the "=".
            const char* n = nullptr;
            const char* v = nullptr;
            params->Get(i, &n, &v);
            out += " " + Escaped(n, std::strlen(n));
            if (v) out += "=" + Escaped(v, std::strlen(v));
        }
    }
    if (const auto* movie = dynamic_cast<const cMovieElement*>(object)) {
        if (movie->Movie()) {
            const platform::MovieRect box = platform::GetMoviePlayer().GetMovieBox(movie->Movie());
            out += " movie " + std::to_string(box.right - box.left) + "x" +
                   std::to_string(box.bottom - box.top);
        } else {
            out += " movie none";
        }
    }
    if (const auto* applet = dynamic_cast<const cAppletElement*>(object)) {
        if (applet->CodeBaseGiven()) out += " codebase " + Escaped(applet->CodeBase().data(), applet->CodeBase().size());
        if (!applet->Code().empty()) out += " code " + Escaped(applet->Code().data(), applet->Code().size());
        // The inner text goes out by the length GetText reports, not up to a NUL.
        std::int32_t length = 0;
        if (const char* inner = applet->GetText(&length))
            out += " inner " + Escaped(inner, static_cast<std::size_t>(length));
    }
    return out;
}

} // namespace probe
