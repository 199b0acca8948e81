// The script tool's drag verbs on page views: `drag` (a press that starts
// a drag of the selection or an element, carried along a path by real Qt
// drag events), `dragin` (a drag from another program dropped on a view)
// and `dragout` (a drag that leaves the program).
//
// Points are `X Y` (the view's client coordinates) or `@O`, `@PATH:O`:
// offset O of the editing context, or of the engine PATH names (from the
// page engine inwards, OFFSET.INDEX steps joined by `/`, `c` for a
// caption), a quarter of a character in from its left edge, mid-line; just
// after the last character at the end.
#pragma once
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrl>

#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/common_window.h"
#include "elements/flow_host.h"
#include "elements/table_element.h"
#include "engine/flow_engine.h"
#include "platform/drag.h"
#include "platform/input_state.h"
#include "platform/text_codec.h"
#include "platform/window_surface.h"
#include "platform/windows.h"
#include "tests/tools/script_find.h"
#include "toolbox/port.h"
#include "views/common_view.h"
#include "views/text_view.h"


namespace script_drag {

inline std::uint32_t g_clock = 0;
inline std::uint32_t ScriptClock() { return g_clock; }

// Words, a quoted text (with the type escapes) kept as one.
inline bool Tokens(const std::string& rest, std::vector<std::string>& out) {
    std::size_t at = 0;
    while (at < rest.size()) {
        if (rest[at] == ' ') {
            ++at;
            continue;
        }
        if (rest[at] == '"') {
            std::string text;
            if (!scriptfind::QuotedText(rest, at, text)) return false;
            out.push_back("\"" + text);  // the mark tells a text from a word
            continue;
        }
        const std::size_t end = std::min(rest.find(' ', at), rest.size());
        out.push_back(rest.substr(at, end - at));
        at = end;
    }
    return true;
}

inline bool Int(const std::string& w, int& out) {
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return !w.empty() && ec == std::errc() && end == w.data() + w.size();
}

// The engine a path names in the view's page; null when it names none.
inline cFlowEngine* EngineAt(cTextView& view, const std::string& path) {
    cFlowEngine* engine = view.Engine();
    std::size_t at = 0;
    while (engine && at < path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string step = path.substr(at, slash - at);
        at = slash + 1;
        const std::size_t dot = step.find('.');
        int offset = 0;
        if (dot == std::string::npos || !Int(step.substr(0, dot), offset) || offset < 0) return nullptr;
        auto* host = dynamic_cast<cFlowHostElement*>(
            engine->Runs().RunAt(static_cast<std::uint32_t>(offset), false, nullptr));
        if (!host) return nullptr;
        const std::string index = step.substr(dot + 1);
        int n = 0;
        auto* table = dynamic_cast<cTableElement*>(host);
        if (table && index == "c") engine = table->Caption();
        else if (!Int(index, n) || n < 0) return nullptr;
        else engine = table ? table->GetCellFlow(n) : host->GetNestedEngine(n);
    }
    return engine;
}

// A point of the script in the view's canvas; false for a bad one.
inline bool ParsePoint(const std::vector<std::string>& words, std::size_t& i, cTextView& view, QPoint& point) {
    if (i >= words.size()) return false;
    const std::string& w = words[i];
    if (!w.empty() && w[0] == '@') {
        const std::size_t colon = w.rfind(':');
        cFlowEngine* engine = nullptr;
        int offset = 0;
        if (colon == std::string::npos) {
            engine = view.GetEditContext();
            if (!Int(w.substr(1), offset)) return false;
        } else {
            engine = EngineAt(view, w.substr(1, colon - 1));
            if (!Int(w.substr(colon + 1), offset)) return false;
        }
        if (!engine || offset < 0 || static_cast<std::uint32_t>(offset) > engine->Text().Length()) return false;
        view.FocusDraw();
        const auto o = static_cast<std::uint32_t>(offset);
        cShortPoint p{}, next{};
        std::int32_t height = 0, nextHeight = 0;
        engine->PositionToPoint(o, 0, &p, &height);
        int h = p.h + 1;
        if (o < engine->Text().Length()) {
            engine->PositionToPoint(o + 1, 1, &next, &nextHeight);
            const int width = next.v == p.v && next.h > p.h ? next.h - p.h : 4;
            h = p.h + width / 4;
        }
        point = QPoint(h - view.Port()->OriginH(), p.v + height / 2 - view.Port()->OriginV());
        ++i;
        return true;
    }
    int x = 0, y = 0;
    if (i + 1 >= words.size() || !Int(words[i], x) || !Int(words[i + 1], y)) return false;
    point = QPoint(x, y);
    i += 2;
    return true;
}

inline const char* EffectName(std::uint32_t effect) {
    switch (effect) {
    case platform::kDropEffectCopy: return "copy";
    case platform::kDropEffectMove: return "move";
    case platform::kDropEffectLink: return "link";
    default: return "none";
    }
}

inline Qt::DropActions Actions(std::uint32_t effects) {
    Qt::DropActions actions;
    if (effects & platform::kDropEffectCopy) actions |= Qt::CopyAction;
    if (effects & platform::kDropEffectMove) actions |= Qt::MoveAction;
    if (effects & platform::kDropEffectLink) actions |= Qt::LinkAction;
    return actions;
}

// The page view of the child window with the title; null without one.
inline cTextView* ViewOfWindow(platform::MainWindow& main, const std::string& title) {
    for (platform::ChildWindow* child : main.Children())
        if (platform::Utf8FromCp1252(child->Title()) == title)
            if (auto* frame = dynamic_cast<PCommonWindow*>(child)) return dynamic_cast<cTextView*>(frame->GetActiveView());
    return nullptr;
}

// Plays the pointer of a drag: Qt's events to the widget under each point
// (the canvas, else its child window's frame), a leave and an enter where
// the widget changes, 50 ms repeats of the script's clock while it rests at
// the last point, then the drop. The effect the drop was answered.
class PointerPlay {
  public:
    PointerPlay(const QMimeData* data, Qt::DropActions actions, Qt::KeyboardModifiers keys)
        : data_(data), actions_(actions), keys_(keys) {}

    void MoveTo(cTextView& view, QPoint at) {
        auto* canvas = static_cast<QWidget*>(view.Surface()->Widget());
        QWidget* widget = canvas;
        QPoint p = at;
        if (!canvas->rect().contains(at)) {
            QWidget* sub = canvas->parentWidget();
            while (sub && !qobject_cast<QMdiSubWindow*>(sub)) sub = sub->parentWidget();
            if (sub) {
                widget = sub;
                p = canvas->mapTo(sub, at);
            }
        }
        if (widget != current_) {
            Leave();
            current_ = widget;
            QDragEnterEvent enter(p, actions_, data_, Qt::LeftButton, keys_);
            QApplication::sendEvent(widget, &enter);
        }
        QDragMoveEvent move(p, actions_, data_, Qt::LeftButton, keys_);
        QApplication::sendEvent(widget, &move);
        surface_ = view.Surface();
        at_ = p;
        QCoreApplication::sendPostedEvents();
    }

    void Rest(int milliseconds) {
        for (int t = 0; t < milliseconds && surface_; t += platform::WindowSurface::kDragRepeatMilliseconds) {
            g_clock += platform::WindowSurface::kDragRepeatMilliseconds;
            static_cast<void>(surface_->RepeatDragOver());  // false: the drag is no longer over it
        }
    }

    std::uint32_t Drop() {
        if (!current_) return platform::kDropEffectNone;
        QDropEvent drop(QPointF(at_), actions_, data_, Qt::LeftButton, keys_);
        QApplication::sendEvent(current_, &drop);
        current_ = nullptr;
        QCoreApplication::sendPostedEvents();
        if (!drop.isAccepted()) return platform::kDropEffectNone;
        switch (drop.dropAction()) {
        case Qt::CopyAction: return platform::kDropEffectCopy;
        case Qt::MoveAction: return platform::kDropEffectMove;
        case Qt::LinkAction: return platform::kDropEffectLink;
        default: return platform::kDropEffectNone;
        }
    }

    void Leave() {
        if (!current_) return;
        QDragLeaveEvent leave;
        QApplication::sendEvent(current_, &leave);
        current_ = nullptr;
    }

  private:
    const QMimeData* data_;
    Qt::DropActions actions_;
    Qt::KeyboardModifiers keys_;
    QPointer<QWidget> current_;
    platform::WindowSurface* surface_ = nullptr;
    QPoint at_;
};

// The options after the points: [in TITLE] [control] [rest MS]. TITLE
// runs to the next option word.
struct Options {
    std::string title;
    bool control = false;
    int rest = 0;
};

inline bool ParseOptions(const std::vector<std::string>& words, std::size_t i, Options& options) {
    while (i < words.size()) {
        if (words[i] == "control") {
            options.control = true;
            ++i;
        } else if (words[i] == "rest" && i + 1 < words.size() && Int(words[i + 1], options.rest) && options.rest >= 0) {
            i += 2;
        } else if (words[i] == "in" && i + 1 < words.size()) {
            ++i;
            std::string title;
            while (i < words.size() && words[i] != "control" && words[i] != "rest") {
                if (!title.empty()) title += ' ';
                title += words[i][0] == '"' ? words[i].substr(1) : words[i];
                ++i;
            }
            if (title.empty()) return false;
            options.title = title;
        } else {
            return false;
        }
    }
    return true;
}

// Control held through a drag, as the keyboard would hold it.
struct HeldKeys {
    explicit HeldKeys(bool control) : saved_(platform::CurrentInput()) {
        platform::SetModifierKeys(control ? platform::kModifierControl : 0);
    }
    ~HeldKeys() { platform::SetInputState(saved_); }
    platform::InputState saved_;
};

inline void Press(cTextView& view, QPoint at, Qt::KeyboardModifiers keys, bool release) {
    auto* canvas = static_cast<QWidget*>(view.Surface()->Widget());
    view.Engine()->ForgetClicks();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, keys);
    QApplication::sendEvent(canvas, &press);
    if (!release) return;
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::LeftButton,
                   Qt::NoButton, keys);
    QApplication::sendEvent(canvas, &up);
}

// drag P1 P2 [in TITLE] [control] [rest MS]: false for a bad line; handled
// false when the active view is no page view (the plain mouse drag then).
inline bool Drag(platform::MainWindow& main, cTextView* view, const std::vector<std::string>& words) {
    std::size_t i = 0;
    QPoint from, to;
    if (!ParsePoint(words, i, *view, from)) return false;
    const std::size_t second = i;
    Options options;
    // The second point is read in the target's view, known after the options.
    if (second >= words.size()) return false;
    const std::size_t after = second + (words[second][0] == '@' ? 1 : 2);
    if (after > words.size() || !ParseOptions(words, after, options)) return false;
    cTextView* target = view;
    if (!options.title.empty()) {
        target = ViewOfWindow(main, options.title);
        if (!target || !target->Surface()) {
            std::cout << "no window\n";
            return true;
        }
    }
    std::size_t j = second;
    if (!ParsePoint(words, j, *target, to)) return false;
    const Qt::KeyboardModifiers keys = options.control ? Qt::ControlModifier : Qt::NoModifier;
    HeldKeys held(options.control);
    bool started = false;
    std::uint32_t effect = platform::kDropEffectNone;
    platform::SetDragStartHook([] { return true; });
    platform::SetDragMimeHook([&](void* mime, std::uint32_t allowed) {
        started = true;
        PointerPlay play(static_cast<const QMimeData*>(mime), Actions(allowed), keys);
        // Out of the source view in steps; into another window directly.
        if (target == view) {
            for (int step = 1; step <= 4; ++step) play.MoveTo(*view, from + (to - from) * step / 4);
        } else {
            play.MoveTo(*view, from);
            play.MoveTo(*target, to);
        }
        play.Rest(options.rest);
        effect = play.Drop();
        return effect;
    });
    g_clock = NowMilliseconds();
    SetMillisecondClock(ScriptClock);
    Press(*view, from, keys, false);
    SetMillisecondClock(nullptr);
    platform::SetDragMimeHook(nullptr);
    platform::SetDragStartHook(nullptr);
    auto* canvas = static_cast<QWidget*>(view->Surface()->Widget());
    if (started) {
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(to), QPointF(canvas->mapToGlobal(to)), Qt::LeftButton,
                       Qt::NoButton, keys);
        QApplication::sendEvent(canvas, &up);
        std::cout << "dragged " << EffectName(effect) << '\n';
        return true;
    }
    // No drag began: the press tracks a selection as any press does.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(canvas->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                     keys);
    QApplication::sendEvent(canvas, &move);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(to), QPointF(canvas->mapToGlobal(to)), Qt::LeftButton,
                   Qt::NoButton, keys);
    QApplication::sendEvent(canvas, &up);
    return true;
}

// dragin P ITEM... [in TITLE] [control] [rest MS]
inline bool DragIn(platform::MainWindow& main, cTextView* active, const std::vector<std::string>& words) {
    // The point is read in the target's view: the options come first.
    std::size_t optionsAt = words.size();
    for (std::size_t k = 0; k < words.size(); ++k)
        if (words[k] == "in" || words[k] == "control" || words[k] == "rest") {
            optionsAt = k;
            break;
        }
    Options options;
    if (!ParseOptions(words, optionsAt, options)) return false;
    cTextView* view = active;
    if (!options.title.empty()) view = ViewOfWindow(main, options.title);
    if (!view || !view->Surface() || !view->Engine()) {
        std::cout << (options.title.empty() ? "no view\n" : "no window\n");
        return true;
    }
    std::size_t i = 0;
    QPoint at;
    if (!ParsePoint(words, i, *view, at)) return false;
    QMimeData data;
    QList<QUrl> urls;
    auto text = [](const std::string& w) { return w[0] == '"' ? w.substr(1) : w; };
    bool any = false;
    while (i < optionsAt) {
        if (i + 1 >= optionsAt) return false;
        const std::string& kind = words[i];
        const std::string value = text(words[i + 1]);
        if (kind == "file") {
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(value).lexically_normal().string())));
            i += 2;
        } else if (kind == "fileurl") {
            // A local file's URL with an anchor, as a file manager or
            // browser drags a link to a place in a page.
            const std::size_t hash = value.find('#');
            QUrl url = QUrl::fromLocalFile(QString::fromStdString(
                std::filesystem::absolute(value.substr(0, hash)).lexically_normal().string()));
            if (hash != std::string::npos) url.setFragment(QString::fromStdString(value.substr(hash + 1)));
            urls.push_back(url);
            i += 2;
        } else if (kind == "url") {
            urls.push_back(QUrl(QString::fromStdString(value)));
            i += 2;
        } else if (kind == "text") {
            data.setText(QString::fromStdString(platform::Utf8FromCp1252(value)));
            i += 2;
        } else if (kind == "mime" && i + 2 < optionsAt) {
            QFile file(QString::fromStdString(text(words[i + 2])));
            if (!file.open(QIODevice::ReadOnly)) return false;
            data.setData(QString::fromStdString(value), file.readAll());
            i += 3;
        } else {
            return false;
        }
        any = true;
    }
    if (!any) return false;
    if (!urls.isEmpty()) data.setUrls(urls);
    HeldKeys held(options.control);
    const Qt::KeyboardModifiers keys = options.control ? Qt::ControlModifier : Qt::NoModifier;
    g_clock = NowMilliseconds();
    SetMillisecondClock(ScriptClock);
    PointerPlay play(&data, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, keys);
    play.MoveTo(*view, at);
    play.Rest(options.rest);
    const std::uint32_t effect = play.Drop();
    SetMillisecondClock(nullptr);
    std::cout << "dropped " << EffectName(effect) << '\n';
    return true;
}

// dragout P: the drag leaves the program and nobody takes it.
inline bool DragOut(cTextView& view, const std::vector<std::string>& words) {
    std::size_t i = 0;
    QPoint at;
    if (!ParsePoint(words, i, view, at) || i != words.size()) return false;
    bool started = false;
    platform::SetDragStartHook([] { return true; });
    platform::SetDragMimeHook([&](void* mime, std::uint32_t) {
        started = true;
        const auto* data = static_cast<const QMimeData*>(mime);
        for (const QString& format : data->formats()) {
            std::cout << "offer " << format.toStdString() << '\n';
            if (format == QLatin1String("text/plain"))
                std::cout << "text " << platform::Cp1252FromUtf8(data->text().toStdString()) << '\n';
        }
        return platform::kDropEffectNone;
    });
    Press(view, at, Qt::NoModifier, true);
    platform::SetDragMimeHook(nullptr);
    platform::SetDragStartHook(nullptr);
    if (!started) std::cout << "no drag\n";
    return true;
}

// xdrag P1 P2 [in TITLE]: the X server's own pointer (xdotool) presses at
// P1, moves in steps to P2 and releases there, while the program runs its
// event loop: the press, the wait for a drag and the drag loop are the
// real ones. Only under a real X server.
inline bool XDrag(platform::MainWindow& main, cTextView& view, const std::vector<std::string>& words) {
    std::size_t i = 0;
    QPoint from, to;
    if (!ParsePoint(words, i, view, from) || i >= words.size()) return false;
    const std::size_t second = i;
    const std::size_t after = second + (words[second][0] == '@' ? 1 : 2);
    Options options;
    if (after > words.size() || !ParseOptions(words, after, options) || options.control || options.rest) return false;
    cTextView* target = &view;
    if (!options.title.empty()) target = ViewOfWindow(main, options.title);
    if (!target || !target->Surface()) {
        std::cout << "no window\n";
        return true;
    }
    if (!ParsePoint(words, i, *target, to)) return false;
    const QPoint a = static_cast<QWidget*>(view.Surface()->Widget())->mapToGlobal(from);
    const QPoint b = static_cast<QWidget*>(target->Surface()->Widget())->mapToGlobal(to);
    QStringList args{"mousemove", QString::number(a.x()), QString::number(a.y()), "sleep", "0.3", "mousedown", "1",
                     "sleep", "0.3"};
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = a + (b - a) * step / 10;
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y()) << "sleep" << "0.15";
    }
    args << "sleep" << "0.3" << "mouseup" << "1" << "sleep" << "0.3";
    QProcess pointer;
    QEventLoop loop;
    QObject::connect(&pointer, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&pointer, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    pointer.start("xdotool", args);
    loop.exec();
    if (pointer.state() != QProcess::NotRunning) {
        pointer.kill();
        static_cast<void>(pointer.waitForFinished(2000));  // gone either way
        std::cout << "xdotool timed out\n";
    } else if (pointer.exitStatus() != QProcess::NormalExit || pointer.exitCode() != 0) {
        std::cout << "xdotool failed\n";
    }
    return true;
}

// The drag verbs; handled false for another verb, or for `drag` when the
// active view is no page view.
inline bool Verb(platform::MainWindow* main, const std::string& verb, const std::string& rest, bool& handled) {
    handled = verb == "drag" || verb == "dragin" || verb == "dragout" || verb == "xdrag";
    if (!handled) return true;
    std::vector<std::string> words;
    if (!Tokens(rest, words)) return false;
    auto* view = dynamic_cast<cTextView*>(ActiveFrameView());
    if (verb == "drag") {
        if (!main || !view || !view->Surface() || !view->Engine()) {
            handled = false;
            return true;
        }
        return Drag(*main, view, words);
    }
    if (!main) return false;
    if (verb == "dragin") return DragIn(*main, view, words);
    if (!view || !view->Surface() || !view->Engine()) {
        std::cout << "no view\n";
        return true;
    }
    return verb == "xdrag" ? XDrag(*main, *view, words) : DragOut(*view, words);
}

}  // namespace script_drag
