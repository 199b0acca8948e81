// quillet-script's view of the local site window: `dump site` and the
// `site ITEM ACTION` verbs, which act on the topmost site window.
#pragma once
#include <QTreeWidget>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "sites/site_frame.h"

namespace script_site {

// As the probe's tokens print text: "\" doubled, LF CR TAB as \n \r \t,
// other control bytes as \xHH.
inline std::string TokenEscaped(const std::string& utf8) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// A name as text: UTF-8 when it is that, else Windows-1252.
inline std::string NameText(const std::string& name) {
    std::string cp;
    if (platform::Cp1252FromUtf8Exact(name, cp) || QString::fromUtf8(name.c_str()).toUtf8().toStdString() == name)
        return name;
    return platform::Utf8FromCp1252(name);
}

inline void DumpItems(cSiteTreeCtrl& tree, cSiteTreeCtrl::Item parent, int depth) {
    for (cSiteTreeCtrl::Item item : tree.Children(parent)) {
        const SiteKind kind = SiteKindOfImage(tree.ImageOf(item));
        std::cout << std::string(static_cast<std::size_t>(depth) * 2, ' ') << SiteKindName(kind) << ' '
                  << tree.DataOf(item) << " \"" << TokenEscaped(NameText(tree.Name(item))) << '"';
        const bool hasChildren = !tree.Children(item).empty();
        if (hasChildren || (tree.IsFolder(item) && !tree.IsListed(item)))
            std::cout << (tree.IsExpanded(item) ? " expanded" : " collapsed");
        if (tree.Selected() == item) std::cout << " selected";
        std::cout << '\n';
        DumpItems(tree, item, depth + 1);
    }
}

// `site "TEXT"` with the working folder as "./" (its parent as "../").
inline void DumpSite(const std::string& workingFolder) {
    CSiteFrame* frame = TopmostSiteFrame();
    if (!frame) {
        std::cout << "no site\n";
        return;
    }
    std::string title = platform::Utf8FromCp1252(frame->Title());
    const std::string folder = platform::Utf8FromCp1252(frame->Folder());
    if (!workingFolder.empty() && title.size() >= folder.size() &&
        title.compare(title.size() - folder.size(), folder.size(), folder) == 0) {
        const std::filesystem::path relative =
            std::filesystem::path(folder).lexically_relative(std::filesystem::path(workingFolder));
        const std::string text = relative.string();
        if (!text.empty() && text.rfind("../..", 0) != 0)
            title = title.substr(0, title.size() - folder.size()) + (text.rfind("..", 0) == 0 ? "" : "./") +
                    (text == "." ? "" : text);
    }
    std::cout << "site \"" << TokenEscaped(title) << "\"\n";
    DumpItems(frame->Tree(), nullptr, 0);
}

// ITEM: the texts from the top joined by "/", "\/" and "\\" inside a text.
inline bool SplitItem(const std::string& text, std::vector<std::string>& parts) {
    parts.assign(1, std::string());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            if (i + 1 >= text.size() || (text[i + 1] != '/' && text[i + 1] != '\\')) return false;
            parts.back() += text[++i];
        } else if (text[i] == '/') {
            parts.emplace_back();
        } else {
            parts.back() += text[i];
        }
    }
    for (const std::string& p : parts)
        if (p.empty()) return false;
    return true;
}

inline cSiteTreeCtrl::Item FindItem(cSiteTreeCtrl& tree, const std::vector<std::string>& parts) {
    cSiteTreeCtrl::Item at = nullptr;
    for (const std::string& part : parts) {
        cSiteTreeCtrl::Item next = nullptr;
        for (cSiteTreeCtrl::Item child : tree.Children(at))
            if (NameText(tree.Name(child)) == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

// ITEM select|expand|dblclick|return|rightclick. False for a bad line.
inline bool SiteVerb(const std::string& rest) {
    const std::size_t blank = rest.rfind(' ');
    if (blank == std::string::npos) return false;
    const std::string action = rest.substr(blank + 1);
    std::vector<std::string> parts;
    if (!SplitItem(rest.substr(0, blank), parts)) return false;
    CSiteFrame* frame = TopmostSiteFrame();
    if (!frame) {
        std::cout << "no site\n";
        return true;
    }
    frame->Activate();
    cSiteTreeCtrl& tree = frame->Tree();
    cSiteTreeCtrl::Item item = FindItem(tree, parts);
    if (!item) {
        std::cout << "no item\n";
        return true;
    }
    if (action == "select") {
        tree.Select(item);
    } else if (action == "expand") {
        tree.Expand(item);
    } else if (action == "dblclick" || action == "return") {
        // The press that comes before a double click selects the item.
        tree.Select(item);
        const bool handled = action == "dblclick" ? tree.DoubleClick(item) : tree.PressReturn(item);
        if (!handled && action == "dblclick") tree.Toggle(item);
    } else if (action == "rightclick") {
        // The right press the tree reports; the popup it leads to is a
        // modal menu a scripted run does not open.
        tree.RightPress(item);
    } else {
        return false;
    }
    return true;
}

}  // namespace script_site
