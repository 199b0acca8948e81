// quillet-script's frame-set verbs: `opensize W H`, `frame N`, `hover X Y`,
// `dump frames`, `dump frameset`, `dump cursor`, `drag` in a frame-set window and
// `screenshot PATH client`. Points are the frame window's client
// coordinates; each press goes to the window under it, which keeps the
// mouse until the release, as a real pointer does.
#pragma once
#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWidget>

#include "app/application.h"
#include "app/html_doc.h"
#include "app/page_file.h"
#include "elements/frame_set.h"
#include "html/html_writer.h"
#include "tests/tools/probe.h"
#include "toolbox/stream.h"
#include "platform/input_state.h"
#include "platform/windows.h"
#include "toolbox/attr_list.h"
#include "views/frame_pane.h"
#include "views/page_view.h"

namespace script_frames {

// How a path shows in the dumps (relative to the working folder).
using PathShower = std::string (*)(const std::string&);

// Runs of spaces give no empty words. "10  20" yields "10" at 0 to 2, then finds a space at once
// at 3 and skips it, then yields "20". Empty or blank text gives an empty vector.
inline std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The whole word has to be a number: "12px" is refused, though value already holds 12 by then, so
// callers must not use value after a false answer. An empty word and a number too big for an int
// are refused too; a leading minus is accepted.
inline bool Number(const std::string& word, int& value) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// double, whatever the locale: 0.5 gives "0.5" and 50.0 gives "50".
inline std::string Shortest(double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

// Null both without a main window and when the active child is of another type or there is none,
// since dynamic_cast passes null through.
inline PCommonWindow* ActiveFrame(cHtmlApp& app) {
    platform::MainWindow* main = app.GetMainWindow();
    return main ? dynamic_cast<PCommonWindow*>(main->ActiveChild()) : nullptr;
}

// The test for a frame-set window that the frame dump, the pointer verbs and `frame` share: null
// means the active window shows no frame set.
inline PFramePane* ActiveRoot(cHtmlApp& app) {
    PCommonWindow* frame = ActiveFrame(app);
    return frame ? dynamic_cast<PFramePane*>(frame->GetFrameSetView()) : nullptr;
}

// Prints nothing at all, not even the word attrs, for a null or empty list, so the dump line
// simply ends earlier.
inline void DumpAttrs(const cAttrList* attrs) {
    if (!attrs || attrs->Count() == 0) return;
    std::cout << " attrs";
    for (std::int32_t i = 0; i < attrs->Count(); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        if (!attrs->Get(i, &name, &value)) continue;
        std::cout << ' ' << (name ? name : "") << '=' << (value ? value : "");
    }
}

// Walks the pane tree depth first, a pane's own line before its children. number is shared by
// reference through the recursion, so frames count on across nested panes instead of starting
// again in each. activeNumber is written when the active view turns up and otherwise keeps the
// caller's value.
inline void DumpPane(const PFramePane& pane, int depth, int& number, PCommonView* active, int& activeNumber,
                     PathShower shown) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    platform::Rect r = pane.Window()->WindowRect();
    // The root keeps its size but has its origin set to 0,0, so its place in the program does not
    // show. Nested panes and frames print their rectangles as they are.
    if (!pane.ParentPane()) r = platform::Rect{0, 0, r.Width(), r.Height()};  // the frame's client area
    double size = 0;
    bool relative = true;
    pane.GetSize(size, relative);
    std::cout << indent << "pane " << (pane.GetOrientation() == kFrameColumns ? "cols" : "rows") << ' ' << r.left
              << ',' << r.top << ' ' << r.Width() << 'x' << r.Height() << " size " << Shortest(size) << ' '
              << (relative ? "rel" : "px");
    DumpAttrs(pane.ExtraAttributes());
    std::cout << '\n';
    for (PCommonView* child : pane.GetChildrenInOrder()) {
        if (auto* nested = dynamic_cast<PFramePane*>(child)) {
            DumpPane(*nested, depth + 1, number, active, activeNumber, shown);
            continue;
        }
        // A child that is neither a pane nor a page view is passed over before the count goes up,
        // so it leaves no gap in the numbers.
        auto* view = dynamic_cast<PPageView*>(child);
        if (!view) continue;
        ++number;
        if (view == active) activeNumber = number;
        const platform::Rect w = pane.ChildWindowOf(view)->WindowRect();
        view->GetFrameSize(size, relative);
        std::int16_t mw = 0, mh = 0;
        view->GetMargins(mw, mh);
        // The name is a counted string: its first byte is the length and the text starts one byte
        // later. Below, "Frame" followed by digits alone becomes "Frame#", so that two runs print
        // the same; "Frame" by itself and "FrameA" stay as they are.
        std::string name(reinterpret_cast<const char*>(view->FrameName() + 1), view->FrameName()[0]);
        // The number an unnamed frame gets comes from the clock.
        if (name.size() > 5 && name.compare(0, 5, "Frame") == 0 &&
            name.find_first_not_of("0123456789", 5) == std::string::npos)
            name = "Frame#";
        std::string file = "-";
        if (view->PageFile()) file = shown(view->PageFile()->GetPath());
        std::cout << indent << "  frame " << number << ' ' << w.left << ',' << w.top << ' ' << w.Width() << 'x'
                  << w.Height() << " size " << Shortest(size) << ' ' << (relative ? "rel" : "px") << " name "
                  << (name.empty() ? std::string("-") : name)
                  << " scrolling " << view->Scrolling() << " margins " << mw << ' ' << mh << " resizable "
                  << static_cast<int>(view->Resizable()) << " file " << file;
        DumpAttrs(view->FrameExtras());
        std::cout << '\n';
    }
}

inline void DumpFrames(cHtmlApp& app, PathShower shown) {
    PFramePane* root = ActiveRoot(app);
    if (!root) {
        std::cout << "no frame set\n";
        return;
    }
    // Not null here, because the root was found through this same frame.
    PCommonWindow* frame = ActiveFrame(app);
    // Frames are numbered from 1, so an active of 0 after the walk means that the active view is
    // none of the frames.
    int number = 0, active = 0;
    DumpPane(*root, 0, number, frame->GetActiveView(), active, shown);
    if (active > 0)
        std::cout << "active " << active << '\n';
    else
        std::cout << "active none\n";
    std::cout << "pending " << PendingFrameWindowCount() << '\n';
}

// The FRAMESET lines of the active frame set's page as a save would write
// them now, from the first FRAMESET tag to the last closing one.
inline void DumpFrameSet(cHtmlApp& app) {
    PCommonWindow* frame = ActiveFrame(app);
    auto* document = frame ? dynamic_cast<PHtmlDoc*>(frame->GetActiveDocument()) : nullptr;
    PPageView* page = document ? document->NoFramesView() : nullptr;
    // The writer below works on the engine of the document's no-frames page, so a frame-set
    // document without that page or its engine is answered like a window without a frame set.
    if (!document || document->GetKind() != kFrameSetDocument || !page || !page->Engine()) {
        std::cout << "no frame set\n";
        return;
    }
    Str255 path;
    // A zero length byte makes an empty counted string, which further down means that the writer
    // gets no document path.
    if (!document->GetPathSpec(path)) path[0] = 0;
    PHtmlDoc::cFrameSetText text;
    cHtmlPageData data;
    const cLinkRef* base = nullptr;
    // From here each step runs only while code is still kNoErr, so the first failure skips the
    // rest and is the one printed.
    ResultCode code = document->MakeFrameSetText(document->FrameSetRoot(), path, text);
    if (code == kNoErr) code = page->GetPageData(data, base);
    cMemoryStream stream(256);
    if (code == kNoErr) {
        data.frameSet = text.Grid();
        cHtmlWriter writer(page->Engine(), &stream, true, kWritePage);
        if (path[0] != 0) writer.SetDocumentPath(path);
        code = writer.SetBaseUrl(base, true);
        if (code == kNoErr) {
            writer.SetPageData(data);
            code = writer.WriteDocument();
        }
    }
    if (code != kNoErr) {
        std::cout << "error " << code << '\n';
        return;
    }
    const std::string bytes(static_cast<const char*>(stream.Bytes().Storage()),
                            static_cast<std::size_t>(stream.Bytes().Count()));
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(at, end - at));
        // CR, LF and CR LF each end one line. For "a\r\nb" the break at 1 is two characters long,
        // so the next line starts at 3. When no break is left, end is the size, where compare sees
        // an empty piece and at moves past the end, which stops the loop.
        at = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    // first starts at the line count as a mark for "not found", so without an opening tag the
    // print loop does not run. first keeps the earliest match while last takes each later one, so
    // nested sets stay inside the range.
    std::size_t first = lines.size(), last = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (first == lines.size() && lines[i].find("<FRAMESET") != std::string::npos) first = i;
        if (lines[i].find("</FRAMESET>") != std::string::npos) last = i;
    }
    for (std::size_t i = first; i < lines.size() && i <= last; ++i) {
        // A reference, since the replacement below edits the line in place before it is printed.
        std::string& line = lines[i];
        // The number an unnamed frame gets comes from the clock.
        for (std::size_t name = line.find("NAME=\"Frame"); name != std::string::npos;
             name = line.find("NAME=\"Frame", name + 1)) {
            // NAME="Frame is 11 characters long, so digits is the place right after it.
            // NAME="Frame123" becomes NAME="Frame#", while NAME="Frame" has no digits and
            // NAME="Frame1a" no quote after them, and both stay. The search goes on one character
            // further, so a replaced name is not found again.
            const std::size_t digits = name + 11;
            const std::size_t end = line.find_first_not_of("0123456789", digits);
            if (end != std::string::npos && end > digits && line[end] == '"') line.replace(digits, end - digits, "#");
        }
        std::cout << probe::Escaped(line.data(), line.size()) << '\n';
    }
}

// The widget that takes a mouse event at a point of the root: the deepest
// one there.
inline QWidget* WidgetAt(QWidget* root, QPoint point) {
    // childAt gives null where no visible child covers the point; the root itself then takes the
    // event.
    QWidget* hit = root->childAt(point);
    return hit ? hit : root;
}

// Takes the point in global coordinates and works out the local one for the target, so one point
// serves whichever widget receives it. buttons is the state after the event: left for a press or a
// drag's move, none for the release. sendEvent delivers before it returns, so the event can live
// on the stack.
inline void Send(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons buttons,
                 Qt::KeyboardModifiers modifiers) {
    const QPoint local = target->mapFromGlobal(global);
    QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// drag X1 Y1 X2 Y2 [X Y ...] [control] and hover X Y in a frame-set
// window; false when the active window is no frame set.
inline bool Pointer(cHtmlApp& app, const std::string& verb, const std::string& rest, bool& bad) {
    // The return value tells whether the active window is a frame set, not whether the line was
    // good: a malformed line also answers true and sets bad. bad is not cleared here, so the
    // caller has to pass it in as false.
    PFramePane* root = ActiveRoot(app);
    if (!root) return false;
    auto* rootWidget = static_cast<QWidget*>(root->Window()->Widget());
    std::vector<std::string> words = Split(rest);
    Qt::KeyboardModifiers held = Qt::NoModifier;
    // Recognised as the last word only, and removed before the coordinates are paired, as it would
    // make their count odd.
    if (!words.empty() && words.back() == "control") {
        held = Qt::ControlModifier;
        words.pop_back();
    }
    std::vector<QPoint> points;
    // The bound leaves an odd last word unread; the count check after the loop refuses such a
    // line. "10 10 50" makes one point here and is then bad.
    for (std::size_t i = 0; i + 1 < words.size(); i += 2) {
        int x = 0, y = 0;
        if (!Number(words[i], x) || !Number(words[i + 1], y)) {
            bad = true;
            return true;
        }
        points.push_back(rootWidget->mapToGlobal(QPoint(x, y)));
    }
    if (words.size() % 2 != 0 || (verb == "hover" && (points.size() != 1 || held)) ||
        (verb == "drag" && points.size() < 2)) {
        bad = true;
        return true;
    }
    if (verb == "hover") {
        QWidget* target = WidgetAt(rootWidget, rootWidget->mapFromGlobal(points[0]));
        Send(target, QEvent::MouseMove, points[0], Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        return true;
    }
    // The target is chosen once and used for the moves and the release as well. sendEvent goes
    // straight to the widget it is given, so looking up the widget again at each point would hand
    // the drag to another window halfway.
    QWidget* target = WidgetAt(rootWidget, rootWidget->mapFromGlobal(points[0]));
    Send(target, QEvent::MouseButtonPress, points[0], Qt::LeftButton, Qt::LeftButton, held);
    for (std::size_t i = 1; i < points.size(); ++i) {
        Send(target, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton, held);
        // Lets queued work such as layout and repainting run between the moves, as it would
        // between those of a real mouse.
        QApplication::processEvents();
    }
    Send(target, QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton, held);
    return true;
}

// handled: the verb is one of these; the answer false for a bad line.
inline bool Verb(cHtmlApp& app, const std::string& verb, const std::string& rest, PathShower shown, bool& handled) {
    // Set first so that every early return below counts as handled, including the false for a bad
    // line. An unknown verb falls to the end, which clears it and answers true, leaving the line
    // for other code.
    handled = true;
    const std::vector<std::string> words = Split(rest);
    if (verb == "opensize") {
        int w = 0, h = 0;
        if (words.size() != 2 || !Number(words[0], w) || !Number(words[1], h) || w < 1 || h < 1) return false;
        platform::SetNewChildClientSize(w, h);
        return true;
    }
    if (verb == "frame") {
        int n = 0;
        if (words.size() != 1 || !Number(words[0], n) || n < 1) return false;
        PFramePane* root = ActiveRoot(app);
        if (!root) {
            std::cout << "no frame set\n";
            return true;
        }
        cFrameIterator frames(*root);
        PPageView* view = nullptr;
        // N counts from 1: Next is called N times and the last answer kept, so null means there is
        // no such frame.
        for (int i = 0; i < n; ++i) view = frames.Next();
        if (!view) {
            std::cout << "no frame " << n << '\n';
            return true;
        }
        MakeFrameActive(view, true);
        return true;
    }
    // The dump verbs compare the whole rest of the line, so one with extra words or a trailing
    // space falls through as unhandled.
    if (verb == "dump" && rest == "frames") {
        DumpFrames(app, shown);
        return true;
    }
    if (verb == "dump" && rest == "frameset") {
        DumpFrameSet(app);
        return true;
    }
    if (verb == "dump" && rest == "cursor") {
        std::cout << "cursor " << platform::CurrentCursor() << '\n';
        return true;
    }
    if (verb == "hover" || verb == "drag") {
        bool bad = false;
        // Without a frame set the two verbs part ways: hover is reported and done with, while drag
        // is handed back as unhandled.
        if (Pointer(app, verb, rest, bad)) return !bad;
        if (verb == "hover") {
            std::cout << "no frame set\n";
            return true;
        }
        handled = false;  // a page window's drag
        return true;
    }
    if (verb == "screenshot" && words.size() == 2 && words[1] == "client") {
        PCommonWindow* frame = ActiveFrame(app);
        // The cast is unchecked, so a frame's Widget() has to be a QMdiSubWindow. Grabbing its
        // inner widget leaves out the title bar and border.
        auto* sub = frame ? static_cast<QMdiSubWindow*>(frame->Widget()) : nullptr;
        if (!sub || !sub->widget()) {
            std::cout << "no window\n";
            return true;
        }
        // A picture that can't be written makes save answer false, which counts as a bad line. The
        // path can't hold a space, because the line was split at spaces.
        return sub->widget()->grab().toImage().save(QString::fromStdString(words[0]), "PNG");
    }
    handled = false;
    return true;
}

}  // namespace script_frames
