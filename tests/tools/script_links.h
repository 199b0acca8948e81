// quillet-script's lines for links, anchors and views kept in step:
// select, clickat, dragat, mirror, setlink and the dumps of links, anchors
// and the views of a page file (tests/tools/README.md).
#pragma once
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <charconv>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/common_doc.h"
#include "app/common_window.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "engine/flow_engine.h"
#include "platform/window_surface.h"
#include "platform/windows.h"
#include "tests/tools/probe.h"
#include "toolbox/link_ref.h"
#include "toolbox/pstring.h"
#include "views/common_view.h"
#include "views/text_view.h"

namespace script_links {

// Quotes mean nothing here and runs of spaces make no empty words: "5  9" gives "5" and "9".
inline std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Unsigned and whole-word: "-1", "12x" and 4294967296 are all refused. A refused word may still
// have changed out, as "12x" leaves 12 in it.
inline bool Number(const std::string& word, std::uint32_t& out) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return !word.empty() && ec == std::errc() && end == word.data() + word.size();
}

// Null when no view is active or the active one is not a text view, so callers test it before use.
inline cTextView* ActiveView() { return dynamic_cast<cTextView*>(ActiveFrameView()); }

// A quarter of the character's width in from its left edge, half way down
// its line: a plain click there leaves the caret before it.
inline QPoint PointOf(cTextView& view, std::uint32_t offset) {
    view.FocusDraw();
    cFlowEngine& engine = *view.Engine();
    cShortPoint at{}, next{};
    std::int32_t height = 0, nextHeight = 0;
    engine.PositionToPoint(offset, 0, &at, &height);
    engine.PositionToPoint(offset + 1, 1, &next, &nextHeight);
    // The width is the distance to the next position when that lies further right on the same
    // line. At a line's end there is no such distance, and 4 stands in, which puts the point one
    // pixel in.
    const int width = next.v == at.v && next.h > at.h ? next.h - at.h : 4;
    // With the left edge at 100, the next position at 112, the line at 40 and a height of 16, the
    // point is 103, 48.
    return QPoint(at.h + width / 4, at.v + height / 2);
}

// The event is delivered before this returns, so successive calls are handled strictly in order
// and the event can live on the stack. `button` is the one that changed and `buttons` those still
// down afterwards, which is why a release passes none.
inline void Send(QWidget* canvas, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, QPointF(at), QPointF(canvas->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(canvas, &event);
}

// The link as the link bar shows it: relative to the page's file.
inline std::string ShownLink(const cLinkRef& link, PPageView& view) {
    // The relative form is used only if the view has a base, the conversion succeeds and it yields
    // a URL. Otherwise the link's own URL is shown, or an empty string if it has none.
    Str255 base = {0};
    if (view.GetBaseURL(base)) {
        cLinkRef relative;
        if (relative.MakeRelative(link, base, true) == kNoErr && relative.URL()) return relative.URL();
    }
    return link.URL() ? link.URL() : "";
}

inline std::string LinkText(const cLinkRef& link, PPageView& view) {
    std::string out = ShownLink(link, view);
    // The target is added only when one is set. Its name is a Pascal string with the length in
    // byte 0, so 4 followed by "main" is read as four characters from byte 1.
    if (link.GetTargetCode() != kNoTarget) {
        out += " target " + std::to_string(link.GetTargetCode());
        if (const unsigned char* name = link.GetTargetName())
            out += " " + std::string(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    return out;
}

inline void DumpLinks(cTextView& view) {
    cFlowEngine& engine = *view.Engine();
    const std::uint32_t length = engine.Text().Length();
    // Steps from run to run instead of testing each character. A link found moves the position to
    // the link's end, so a link is printed once however many characters it covers.
    for (std::uint32_t at = 0; at < length;) {
        cTextRange range;
        const cLinkRef* link = view.LinkRunAt(at, 0, nullptr, &engine, &range);
        // A range that does not reach past the current position is treated as no link; jumping to
        // its end would leave the loop where it is.
        if (!link || range.end.offset <= at) {
            std::uint32_t remaining = 0;
            engine.Runs().RunAt(at, false, &remaining);
            // Skips what is left of the run, and at least one character so that the loop always
            // advances: at 30 with 12 left it goes to 42, with none left to 31.
            at += remaining > 0 ? remaining : 1;
            continue;
        }
        std::cout << "link " << range.start.offset << ' ' << range.end.offset << ' ' << LinkText(*link, view)
                  << '\n';
        at = range.end.offset;
    }
    // The selection belongs to the flow being edited, which need not be the view's main one, so
    // its offsets may count in a different text from the link lines above. The main engine is used
    // when there is no edit context.
    cFlowEngine* context = view.GetEditContext();
    cTextRange r = (context ? context : &engine)->Selection().Range();
    std::cout << "selection " << r.start.offset << ' ' << r.end.offset << '\n';
    const cLinkRef* selected = view.GetSelectionLink();
    std::cout << "selection-link " << (selected ? ShownLink(*selected, view) : std::string("none")) << '\n';
}

inline void DumpAnchors(cTextView& view) {
    std::string names;
    std::int32_t count = 0;
    if (!view.CollectAnchors(&names, &count)) return;
    // The names come in one string, each ended by a zero byte. The loop relies on that byte after
    // the last name too, since the next position is worked out from it.
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\0', at);
        std::cout << "anchor " << names.substr(at, end - at) << '\n';
        at = end + 1;
    }
}

// The order decides when several hold: the console flag wins over source, and source over preview.
inline const char* ModeName(const PPageView& view) {
    if (view.GetFlags() & kConsoleViewFlag) return "console";
    if (view.IsSourceView()) return "source";
    return view.InPreview() ? "preview" : "page";
}

inline void DumpViews(cTextView& active) {
    cPageFile* file = active.PageFile();
    if (!file) {
        std::cout << "no page file\n";
        return;
    }
    // Views are numbered from 0 until ViewAt gives null. Each one's own text is printed, so a view
    // that has fallen out of step with the others shows up in the dump.
    for (std::int32_t i = 0; PPageView* view = file->ViewAt(i); ++i) {
        std::cout << "view " << i << " mode " << ModeName(*view) << " count " << view->ChangeCount() << " undo "
                  << (view->GetLastAction() ? 1 : 0) << '\n';
        const cTextBuffer& text = view->Engine()->Text();
        std::cout << "text " << probe::Escaped(reinterpret_cast<const char*>(text.Bytes()), text.Length()) << '\n';
    }
}

// A second page window on the active page's file, the first kept active.
inline void Mirror(cHtmlApp& app) {
    platform::MainWindow* main = app.GetMainWindow();
    // Taken before the new page opens, because the window made active again at the end must be the
    // one that was active at the start.
    platform::ChildWindow* first = main ? main->ActiveChild() : nullptr;
    cTextView* view = ActiveView();
    Str255 path = {0};
    if (!first || !view || !view->GetBaseURL(path)) {
        std::cout << "no page file\n";
        return;
    }
    // A page read from a file that a view already shows copies that view
    // and shares its page file.
    if (!app.NewPage(path, true)) return;
    first->Activate();
}

// False for a bad line; true when the verb is not one of these and `handled`
// stays false.
inline bool Verb(cHtmlApp& app, const std::string& verb, const std::string& rest, bool& handled) {
    // Assumed handled from the start, so a bad line of a known verb returns false with `handled`
    // set; only falling through to the end clears it.
    handled = true;
    const std::vector<std::string> words = Split(rest);
    if (verb == "mirror") {
        if (!words.empty()) return false;
        Mirror(app);
        return true;
    }
    if (verb == "select") {
        std::uint32_t start = 0, end = 0;
        if (words.size() != 2 || !Number(words[0], start)) return false;
        cTextView* view = ActiveView();
        if (!view || !view->Engine()) {
            std::cout << "no view\n";
            return true;
        }
        cFlowEngine* context = view->GetEditContext();
        // "end" stands for the length of the text being edited: "select 5 end" in a text of 40
        // selects 5 to 40. Without an edit context it is 0. The word is read only after the view
        // has been found, since its meaning depends on the view.
        if (words[1] == "end") end = context ? context->Text().Length() : 0;
        else if (!Number(words[1], end)) return false;
        view->SelectRange(cTextRange(start, end));
        return true;
    }
    if (verb == "setlink") {
        if (words.size() != 1) return false;
        cTextView* view = ActiveView();
        if (!view) {
            std::cout << "no view\n";
            return true;
        }
        // Stays null for "none", so the view is then given no link at all. Until the handover the
        // pointer here owns the link, and a refused URL frees it.
        std::unique_ptr<cLinkRef> link;
        if (words[0] != "none") {
            link = std::make_unique<cLinkRef>();
            if (link->SetURL(words[0].data(), static_cast<std::int32_t>(words[0].size())) != kNoErr) return false;
            Str255 base = {0};
            // The typed URL is worked out against the page's own location. When the view has no
            // base the URL stays as typed.
            if (view->GetBaseURL(base) && link->MakeFileURL(base) != kNoErr) return false;
        }
        // Ownership passes to the view with this call, so the link must not be used here
        // afterwards.
        view->SetSelectionLink(link.release());
        return true;
    }
    if (verb == "clickat" || verb == "dragat") {
        std::vector<std::uint32_t> offsets;
        std::uint32_t count = 1;
        Qt::KeyboardModifiers modifiers;
        // Words may come in any order. "clickat 12 count 2 shift" gives one offset, two clicks and
        // the shift key. A second number is refused for clickat but is a further point for dragat.
        for (std::size_t i = 0; i < words.size(); ++i) {
            std::uint32_t n = 0;
            if (Number(words[i], n) && (offsets.empty() || verb == "dragat")) offsets.push_back(n);
            else if (words[i] == "count" && verb == "clickat" && i + 1 < words.size() && Number(words[i + 1], count))
                ++i;
            else if (words[i] == "shift" && verb == "clickat") modifiers |= Qt::ShiftModifier;
            else if (words[i] == "control") modifiers |= Qt::ControlModifier;
            else return false;
        }
        // A drag needs a start and at least one other point; a click needs its one offset and a
        // count of 1 or more.
        if (offsets.empty() || count < 1 || (verb == "dragat" && offsets.size() < 2)) return false;
        cTextView* view = ActiveView();
        if (!view || !view->Engine() || !view->Surface()) {
            std::cout << "no view\n";
            return true;
        }
        auto* canvas = static_cast<QWidget*>(view->Surface()->Widget());
        // Each line starts a click of its own, however soon it follows.
        gClickMemory = cClickMemory{};
        view->Engine()->ForgetClicks();
        const Qt::MouseButton left = Qt::LeftButton;
        if (verb == "clickat") {
            // Found once before the first press, so all the clicks land on the same spot even if
            // the first one changes the view.
            const QPoint at = PointOf(*view, offsets[0]);
            // A count of 2 sends two plain press and release pairs and no Qt double-click event,
            // so recognising a double click is left to the receiving side.
            for (std::uint32_t i = 0; i < count; ++i) {
                Send(canvas, QEvent::MouseButtonPress, at, left, left, modifiers);
                Send(canvas, QEvent::MouseButtonRelease, at, left, Qt::NoButton, modifiers);
            }
            return true;
        }
        std::vector<QPoint> points;
        // All points are measured before the button goes down, so changes made during the drag do
        // not move the later ones.
        for (std::uint32_t offset : offsets) points.push_back(PointOf(*view, offset));
        Send(canvas, QEvent::MouseButtonPress, points[0], left, left, modifiers);
        // For "dragat 3 9 20" the press is at 3, the moves go to 9 and 20, and the release is at
        // 20. The moves carry the left button as held, which marks them as a drag.
        for (std::size_t i = 1; i < points.size(); ++i)
            Send(canvas, QEvent::MouseMove, points[i], Qt::NoButton, left, modifiers);
        Send(canvas, QEvent::MouseButtonRelease, points.back(), left, Qt::NoButton, modifiers);
        return true;
    }
    handled = false;
    return true;
}

// `dump links|anchors|views`; false when `what` is none of them.
inline bool Dump(const std::string& what) {
    // Unknown words are turned down before the view is looked up, so a missing view is reported
    // only for a dump that belongs here, and then counts as handled.
    if (what != "links" && what != "anchors" && what != "views") return false;
    cTextView* view = ActiveView();
    if (!view || !view->Engine()) {
        std::cout << "no view\n";
        return true;
    }
    view->FocusDraw();
    if (what == "links") DumpLinks(*view);
    else if (what == "anchors") DumpAnchors(*view);
    else DumpViews(*view);
    return true;
}

} // namespace script_links
