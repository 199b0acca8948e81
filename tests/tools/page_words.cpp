// page-words FILE: what a reader of the page sees, as an independent HTML
// parser reads it: its words (text with the tags taken away, references
// decoded, in the page's charset, printed as UTF-8), one `word W` line each,
// its comments, one `comment C` line each, and its titles, one `title T`
// line each, in page order (the check compares them as lists in any order:
// the head's parts may be written in another order). Tags that start
// a new line in a browser part words; inline tags do not, so that words a
// save joins or splits show. Used to check that saving a page loses no word.
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool PartsWords(const xmlChar* name) {
    static const char* const kBlocks[] = {
        "html", "head", "body", "title", "p", "h1", "h2", "h3", "h4", "h5", "h6", "pre",
        "xmp", "listing", "plaintext", "address", "blockquote", "center", "div", "ul", "ol",
        "dl", "dir", "menu", "li", "dt", "dd", "br", "hr", "table", "caption", "tr", "td",
        "th", "form", "select", "option", "textarea", "frameset", "frame", "noframes", "map",
        "area", "script", "style", "applet", "param", "meta", "base", "link", "isindex"};
    for (const char* block : kBlocks)
        if (xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(block)) == 0) return true;
    return false;
}

struct Words {
    std::string word;

    // Each word goes to `collect` (blank-separated) when set, else out.
    std::string* collect = nullptr;

    void Flush() {
        if (word.empty()) return;
        word = Decoded(word);
        if (collect) {
            if (!collect->empty()) *collect += ' ';
            *collect += word;
        } else {
            std::printf("word %s\n", word.c_str());
        }
        word.clear();
    }

    // Browsers read the four basic references without their semicolon too
    // ("&lt " is "<"); this parser leaves them as text.
    static std::string Decoded(const std::string& word) {
        static const struct {
            const char* name;
            char c;
        } kBasic[] = {{"&lt", '<'}, {"&gt", '>'}, {"&amp", '&'}, {"&quot", '"'}};
        std::string out;
        for (std::size_t i = 0; i < word.size();) {
            bool done = false;
            for (const auto& b : kBasic) {
                const std::size_t n = std::strlen(b.name);
                if (word.compare(i, n, b.name) != 0) continue;
                const unsigned char after = i + n < word.size() ? word[i + n] : 0;
                const bool nameChar = (after >= 'a' && after <= 'z') ||
                                      (after >= 'A' && after <= 'Z') ||
                                      (after >= '0' && after <= '9') || after == ';';
                if (nameChar) continue;
                out += b.c;
                i += n;
                done = true;
                break;
            }
            if (!done) out += word[i++];
        }
        return out;
    }

    void Add(const xmlChar* text) {
        for (const xmlChar* p = text; p && *p; ++p) {
            const unsigned char c = *p;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f')
                Flush();
            else
                word += static_cast<char>(c);
        }
    }
};

std::string OneLine(const xmlChar* text) {
    std::string out;
    for (const xmlChar* p = text; p && *p; ++p) {
        if (*p == '\n') out += "\\n";
        else if (*p == '\r') out += "\\r";
        else if (*p == '\\') out += "\\\\";
        else out += static_cast<char>(*p);
    }
    return out;
}

void Walk(xmlNode* node, Words& words) {
    for (; node; node = node->next) {
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            words.Add(node->content);
            break;
        case XML_COMMENT_NODE:
            words.Flush();
            std::printf("comment %s\n", OneLine(node->content).c_str());
            break;
        case XML_ELEMENT_NODE: {
            if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("title")) == 0) {
                // A page without a title is saved with a placeholder one:
                // titles are listed apart, so that the check can allow it.
                words.Flush();
                xmlChar* text = xmlNodeGetContent(node);
                std::string joined;
                Words title;
                title.collect = &joined;
                title.Add(text);
                xmlFree(text);
                title.Flush();
                std::printf("title %s\n", joined.c_str());
                break;
            }
            // A TEXTAREA's text is literal to a browser, markup to this
            // parser: the two cannot be compared, and it is left out.
            if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("textarea")) == 0) {
                words.Flush();
                break;
            }
            const bool parts = PartsWords(node->name);
            if (parts) words.Flush();
            // The values a reader is shown in place of the element.
            const bool img = xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("img")) == 0;
            const bool input =
                xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>("input")) == 0;
            for (const char* shown : {"alt", "value"}) {
                if (!(img && shown[0] == 'a') && !(input && shown[0] == 'v')) continue;
                if (xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(shown))) {
                    words.Flush();
                    words.Add(value);
                    words.Flush();
                    xmlFree(value);
                }
            }
            Walk(node->children, words);
            if (parts) words.Flush();
            break;
        }
        default:
            Walk(node->children, words);
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: page-words FILE\n");
        return 2;
    }
    // A page that names no other charset is read as browsers read it, as
    // windows-1252 (the bytes 128 to 159 are its quotes and dashes).
    std::string bytes;
    if (FILE* file = std::fopen(argv[1], "rb")) {
        char chunk[65536];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
        std::fclose(file);
    }
    std::string lower = bytes;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::size_t charset = lower.find("charset=");
    const bool latin = charset == std::string::npos ||
                       lower.compare(charset + 8, 10, "iso-8859-1") == 0 ||
                       lower.compare(charset + 9, 10, "iso-8859-1") == 0;
    htmlDocPtr doc = htmlReadFile(argv[1], latin ? "windows-1252" : nullptr,
                                  HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                      HTML_PARSE_NONET);
    if (!doc) {
        std::fprintf(stderr, "page-words: cannot read %s\n", argv[1]);
        return 1;
    }
    Words words;
    Walk(doc->children, words);
    words.Flush();
    xmlFreeDoc(doc);
    return 0;
}
