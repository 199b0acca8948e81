// The grid's window on Qt: a sunken frame holding the title strip, a client
// area of edits and a vertical scroll bar. Edits of two lines keep Return;
// both kinds take Tab before the dialog's navigation and report it.
#include "platform/kv_grid.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QtWidgets/qdrawutil.h>
#include <algorithm>
#include <functional>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_internal.h"
#include "platform/text_codec.h"

namespace platform {

namespace {

// Callers of the grid hold text in code page 1252 and the edits hold QString. Titles and cell
// texts cross over in these two helpers, by way of UTF-8.
QString ToQ(const std::string& cp1252) { return QString::fromStdString(Utf8FromCp1252(cp1252)); }
std::string FromQ(const QString& text) { return Cp1252FromUtf8(text.toStdString()); }

QFont GuiFont() { return QFontDatabase::systemFont(QFontDatabase::GeneralFont); }

// Tab and Shift+Tab are the grid's, ahead of the dialog's navigation.
template <class Base> class GridEdit : public Base {
public:
    GridEdit(QWidget* parent, std::function<void(bool)> onTab) : Base(parent), onTab_(std::move(onTab)) {}

protected:
    // Caught in event() rather than keyPressEvent(), because QWidget::event() spends Tab on moving
    // the focus before keyPressEvent() would see it.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(e);
            // Shift and the keypad flag are masked out, so Tab with Control, Alt or Meta still
            // goes to the base class.
            const auto mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
            if (mods == Qt::NoModifier && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both count as
                // backwards. Returning true without calling the base keeps the focus where it is
                // until the listener moves it.
                onTab_(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
                return true;
            }
        }
        return Base::event(e);
    }

private:
    std::function<void(bool)> onTab_;
};

}  // namespace

// The outer widget, which paints the title strip and passes its resizes on to Impl::Place. It can
// outlive the grid object, so both handlers test impl_, which Detach clears.
class GridFrame : public QFrame {
public:
    GridFrame(QWidget* parent, GridWindow::Impl& impl) : QFrame(parent), impl_(&impl) {}
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // The grid object is gone; the widget waits for its deletion.
    void Detach() { impl_ = nullptr; }

private:
    GridWindow::Impl* impl_;
};

// The state behind GridWindow. The client area and the bar are children of the frame, and the
// edits are children of the client, so deleting the frame takes them all along. The frame itself
// belongs to the dialog's widget tree, and its QPointer turns null when the dialog goes first.
struct GridWindow::Impl {
    GridWindow& owner;
    Dialog* dialog = nullptr;
    QPointer<GridFrame> frame;
    QWidget* client = nullptr;
    QScrollBar* bar = nullptr;
    int lines = 1;
    int strip = 0;
    QString keyTitle, valueTitle;
    // Zero until the first AddRow or LayoutRows; Place leaves the rows alone until then.
    int rowHeight = 0;
    int scrollMaximum = 0, scrollPage = 0;
    // The edits go with the dialog's window when it closes first.
    struct Row {
        QPointer<QWidget> key;
        QPointer<QWidget> value;
    };
    std::vector<Row> rows;
    QMetaObject::Connection focusWatch;

    explicit Impl(GridWindow& o) : owner(o) {}

    // An id is a column base plus the row's index: kGridKeyEditBase + 2 is the key edit of the
    // third row on screen. The value base is tested first, so ids from there up are never read as
    // key edits. Gives null for an id that has no row or whose edit is gone.
    QWidget* Edit(int id) const {
        if (id >= kGridValueEditBase) {
            const auto i = static_cast<std::size_t>(id - kGridValueEditBase);
            return i < rows.size() ? rows[i].value.data() : nullptr;
        }
        const auto i = static_cast<std::size_t>(id - kGridKeyEditBase);
        return id >= kGridKeyEditBase && i < rows.size() ? rows[i].key.data() : nullptr;
    }
    // Climbs from the widget through its parents, so a child inside an edit counts as that edit.
    // Gives -1 for null, for the frame itself and for widgets outside the grid.
    int IdOf(const QWidget* w) const {
        for (; w; w = w->parentWidget()) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].key == w) return kGridKeyEditBase + static_cast<int>(i);
                if (rows[i].value == w) return kGridValueEditBase + static_cast<int>(i);
            }
            if (w == frame) return -1;
        }
        return -1;
    }
    // Says where the focus came from or went. The grid's own edits are tried before the dialog's
    // items, because the whole grid is an item too and the listener needs the edit's id. A null
    // widget gives the default peer.
    GridFocusPeer PeerOf(QWidget* w) const {
        GridFocusPeer peer;
        if (!w) return peer;
        if (const int id = IdOf(w); id >= 0) return {GridFocusPeer::Kind::GridEdit, id};
        if (dialog) {
            const std::int32_t item = DialogItemOf(*dialog, w);
            if (item >= 0) return {GridFocusPeer::Kind::DialogItem, item};
        }
        return {GridFocusPeer::Kind::Other, -1};
    }
    // Fits the strip, bar and client into the frame. With a 300 x 200 frame, edge 2, strip 20 and
    // a bar 16 wide, the bar is at x 282, y 22 and the client at x 2, y 22, 280 wide; both are 176
    // high. The rows come last because LayoutRows reads the client's new width.
    void Place() {
        if (!frame) return;
        const int e = frame->frameWidth();
        const int barWidth = bar->sizeHint().width();
        const int top = e + strip;
        const int height = std::max(0, frame->height() - top - e);
        bar->setGeometry(frame->width() - e - barWidth, top, barWidth, height);
        client->setGeometry(e, top, std::max(0, frame->width() - 2 * e - barWidth), height);
        if (rowHeight > 0) owner.LayoutRows(rowHeight);
    }
    // Hands the dialog the edits in tab order, key before value and row by row. Must run after
    // each change to rows; with no rows the list is empty.
    void UpdateTabStops() {
        if (!dialog || !frame) return;
        std::vector<QWidget*> stops;
        for (const Row& row : rows) {
            stops.push_back(row.key.data());
            stops.push_back(row.value.data());
        }
        SetItemTabStops(*dialog, DialogItemOf(*dialog, frame), stops);
    }
    QString Text(const QWidget* w) const {
        if (auto* line = qobject_cast<const QLineEdit*>(w)) return line->text();
        if (auto* multi = qobject_cast<const QPlainTextEdit*>(w)) return multi->toPlainText();
        return {};
    }
};

void GridFrame::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (!impl_ || impl_->strip <= 0) return;
    const GridWindow::Impl& d = *impl_;
    QPainter p(this);
    p.setFont(GuiFont());
    const int edge = frameWidth();
    // The same split as in LayoutRows, so the titles stand over their columns. QRect's corner
    // points are inclusive, hence the - 1: with a client 280 wide, edge 2 and a frame 300 wide,
    // the boxes span x 2 to 141 and 142 to 297, the second reaching over the scroll bar.
    const int half = d.client->width() / 2;
    const QRect boxes[] = {QRect(QPoint(edge, edge), QPoint(half + edge - 1, d.strip + edge - 1)),
                           QRect(QPoint(half + edge, edge), QPoint(width() - edge - 1, d.strip + edge - 1))};
    const QString titles[] = {d.keyTitle, d.valueTitle};
    for (int i = 0; i < 2; ++i) {
        p.fillRect(boxes[i], palette().button());
        qDrawShadePanel(&p, boxes[i], palette(), false, 1);
        if (!titles[i].isEmpty()) {
            p.setPen(palette().buttonText().color());
            p.drawText(boxes[i], Qt::AlignCenter | Qt::TextSingleLine, titles[i]);
        }
    }
}

void GridFrame::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    if (impl_) impl_->Place();
}

GridWindow::GridWindow(GridListener& listener) : listener_(listener), impl_(std::make_unique<Impl>(*this)) {}

GridWindow::~GridWindow() {
    // Done before the frame is hidden: hiding a focused edit moves the focus, and the watch would
    // then report to the listener in the middle of destruction.
    QObject::disconnect(impl_->focusWatch);
    if (impl_->frame) {
        // The dialog keeps the widget until its window goes; its reports
        // must not reach a listener that is gone.
        impl_->frame->Detach();
        impl_->frame->hide();
        impl_->frame->deleteLater();
    }
}

// Puts the grid in the placeholder's place, with its parent and geometry. Fails when the
// placeholder is not found or a frame is still alive. Once the dialog has destroyed the frame,
// Create can be called again.
bool GridWindow::Create(Dialog& dialog, std::int32_t placeholderId, int linesPerRow, const std::string& keyTitle,
                        const std::string& valueTitle, int stripHeight) {
    QWidget* placeholder = DialogItemWidget(dialog, placeholderId);
    if (!placeholder || impl_->frame) return false;
    QWidget* parent = placeholder->parentWidget();
    const QRect place = placeholder->geometry();
    Impl& d = *impl_;
    // Rows left from an earlier window hold only null pointers by now.
    d.rows.clear();
    d.dialog = &dialog;
    d.lines = std::max(1, linesPerRow);
    d.strip = std::max(0, stripHeight);
    d.keyTitle = ToQ(keyTitle);
    d.valueTitle = ToQ(valueTitle);
    d.frame = new GridFrame(parent, d);
    d.frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    d.frame->setLineWidth(2);
    d.frame->setAutoFillBackground(true);
    QPalette white = d.frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    d.frame->setPalette(white);
    d.client = new QWidget(d.frame);
    d.bar = new QScrollBar(Qt::Vertical, d.frame);
    d.bar->setFocusPolicy(Qt::NoFocus);
    d.bar->setSingleStep(1);
    // Qt emits actionTriggered after moving sliderPosition but before value follows, so thumb is
    // the proposed position while ScrollPosition() still gives the old one. A position the
    // listener sets during the call replaces the proposed one.
    QObject::connect(d.bar, &QAbstractSlider::actionTriggered, d.frame, [this](int action) {
        int thumb = impl_->bar->sliderPosition();
        GridScroll request = GridScroll::EndScroll;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: request = GridScroll::LineUp; break;
        case QAbstractSlider::SliderSingleStepAdd: request = GridScroll::LineDown; break;
        case QAbstractSlider::SliderPageStepSub: request = GridScroll::PageUp; break;
        case QAbstractSlider::SliderPageStepAdd: request = GridScroll::PageDown; break;
        case QAbstractSlider::SliderToMinimum: request = GridScroll::Top; break;
        case QAbstractSlider::SliderToMaximum: request = GridScroll::Bottom; break;
        case QAbstractSlider::SliderMove: request = GridScroll::ThumbTrack; break;
        default: return;
        }
        listener_.OnGridScroll(request, thumb);
    });
    // Dragging reports ThumbTrack for each move; letting go reports the final place once as
    // ThumbPosition.
    QObject::connect(d.bar, &QAbstractSlider::sliderReleased, d.frame,
                     [this] { listener_.OnGridScroll(GridScroll::ThumbPosition, impl_->bar->sliderPosition()); });
    d.frame->setGeometry(place);
    if (!ReplaceDialogItem(dialog, placeholderId, d.frame, this)) {
        // Deleting the frame also clears the QPointer, so HasWindow() stays false and a later
        // Create is not refused for it.
        delete d.frame;
        return false;
    }
    d.frame->show();
    // Qt holds back the resize event of a widget that is not visible yet, so the first layout is
    // made here without waiting for it.
    d.Place();
    // The signal covers the whole application, and IdOf filters out what is not the grid's. Both
    // ids are taken before the listener runs, since its answer to the loss may change the rows. A
    // move between two edits gives two reports, the loss first, each naming the other edit as
    // peer.
    d.focusWatch = QObject::connect(qApp, &QApplication::focusChanged, d.frame, [this](QWidget* old, QWidget* now) {
        const int lost = impl_->IdOf(old);
        const int gained = impl_->IdOf(now);
        if (lost >= 0) listener_.OnGridEditFocus(lost, false, impl_->PeerOf(now));
        // The frame is tested again because the listener may have closed the window while handling
        // the loss.
        if (gained >= 0 && impl_->frame) listener_.OnGridEditFocus(gained, true, impl_->PeerOf(old));
    });
    return true;
}

bool GridWindow::HasWindow() const { return !impl_->frame.isNull(); }

// Needs no window, only the font. With a font height of 15 and leading of 1, two lines give (15 +
// 1) * 2 + 6 = 38.
int GridWindow::RowHeight(int lines) const {
    const QFontMetrics metrics(GuiFont());
    const int text = (metrics.height() + metrics.leading()) * std::max(1, lines);
    // The edit's frame and margins around the text.
    return text + 6;
}

int GridWindow::EdgeHeight() const { return impl_->frame ? impl_->frame->frameWidth() : 0; }
int GridWindow::WindowHeight() const { return impl_->frame ? impl_->frame->height() : 0; }

// The resize reaches GridFrame::resizeEvent, which lays out the bar, the client and the rows
// again.
void GridWindow::SetWindowHeight(int height) {
    if (impl_->frame) impl_->frame->resize(impl_->frame->width(), std::max(0, height));
}

int GridWindow::ClientWidth() const { return impl_->client ? impl_->client->width() : 0; }
int GridWindow::ClientHeight() const { return impl_->client ? impl_->client->height() : 0; }

// Appends a key and value pair and returns its index, or -1 without a window. The ids captured by
// the Tab handlers stay right because rows are only appended or removed all together, never taken
// from the middle.
int GridWindow::AddRow(int rowHeight) {
    Impl& d = *impl_;
    if (!d.frame) return -1;
    const int index = static_cast<int>(d.rows.size());
    auto make = [&](int id) -> QWidget* {
        auto onTab = [this, id](bool backwards) { listener_.OnGridTab(id, backwards); };
        QWidget* w = nullptr;
        if (d.lines > 1) {
            auto* edit = new GridEdit<QPlainTextEdit>(d.client, onTab);
            edit->setTabChangesFocus(false);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->document()->setDocumentMargin(1);
            w = edit;
        } else {
            w = new GridEdit<QLineEdit>(d.client, onTab);
        }
        w->setFont(GuiFont());
        w->setFocusPolicy(Qt::StrongFocus);
        // A child added to a parent that is already visible stays hidden until shown.
        w->show();
        return w;
    };
    d.rows.push_back({make(kGridKeyEditBase + index), make(kGridValueEditBase + index)});
    d.rowHeight = rowHeight;
    // One height serves all rows: the value passed last is applied to the earlier rows as well.
    LayoutRows(rowHeight);
    d.UpdateTabStops();
    return index;
}

void GridWindow::RemoveRows() {
    // Out of the list first: a focused edit reports its focus loss while it
    // is being deleted, and must not be taken for a live row then.
    std::vector<Impl::Row> gone;
    gone.swap(impl_->rows);
    for (Impl::Row& row : gone) {
        // An edit that already went with the window reads as null here, and deleting null does
        // nothing.
        delete row.key.data();
        delete row.value.data();
    }
    impl_->UpdateTabStops();
}

int GridWindow::RowCount() const { return static_cast<int>(impl_->rows.size()); }

// Neighbours overlap by one pixel so that their borders share a line. With a client 280 wide and
// rows of 20, row 1 covers y 19 to 39 and row 2 starts at 39; the key spans x 0 to 139 and the
// value 139 to 279. Row 0 starts at -1, its top line cut off by the client's edge.
void GridWindow::LayoutRows(int rowHeight) {
    Impl& d = *impl_;
    if (!d.client) return;
    d.rowHeight = rowHeight;
    const int half = d.client->width() / 2;
    for (std::size_t i = 0; i < d.rows.size(); ++i) {
        const int top = static_cast<int>(i) * rowHeight - 1;
        d.rows[i].key->setGeometry(0, top, half, rowHeight + 1);
        d.rows[i].value->setGeometry(half - 1, top, half + 1, rowHeight + 1);
    }
    // The title boxes depend on the client's width, so the strip is painted again too.
    if (d.frame) d.frame->update();
}

std::string GridWindow::EditText(int editId) const { return FromQ(impl_->Text(impl_->Edit(editId))); }

// Leaves the edit unmodified, so EditModified tells of changes made after this call.
// QLineEdit::setText clears its flag itself; the multi-line edit's document is reset explicitly.
// An unknown id is ignored.
void GridWindow::SetEditText(int editId, const std::string& text) {
    QWidget* w = impl_->Edit(editId);
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(ToQ(text));
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
        multi->setPlainText(ToQ(text));
        multi->document()->setModified(false);
    }
}

bool GridWindow::EditModified(int editId) const {
    QWidget* w = impl_->Edit(editId);
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->isModified();
    if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) return multi->document()->isModified();
    return false;
}

void GridWindow::SetEditModified(int editId, bool modified) {
    QWidget* w = impl_->Edit(editId);
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->setModified(modified);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) multi->document()->setModified(modified);
}

void GridWindow::FocusEdit(int editId) {
    if (QWidget* w = impl_->Edit(editId)) w->setFocus(Qt::OtherFocusReason);
}

int GridWindow::FocusedEdit() const { return impl_->IdOf(QApplication::focusWidget()); }

// Focus leaves an edit this way, since GridEdit keeps Tab from the dialog. The edits' StrongFocus
// includes TabFocus, so another edit of the grid can be the next stop.
void GridWindow::MoveDialogFocus(bool forward) {
    QWidget* from = QApplication::focusWidget();
    if (!from) return;
    // The next tab stop along the chain that can take the focus.
    QWidget* w = from;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        // The chain is a ring: coming back to the start means no other widget qualifies, and the
        // focus stays.
        if (!w || w == from) return;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == from->window()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

// Takes the last index of the list and the number of rows in view. Maximum 9 with page 4 gives
// positions 0 to 6, and at 6 the rows 6 to 9 show. When everything fits, as with maximum 2 and
// page 4, the range is 0 to 0.
void GridWindow::SetScrollBar(int maximum, int page, int position) {
    Impl& d = *impl_;
    if (!d.bar) return;
    d.scrollMaximum = std::max(0, maximum);
    d.scrollPage = std::max(0, page);
    const QSignalBlocker quiet(d.bar);
    // The furthest position shows the range's last page.
    d.bar->setRange(0, std::max(0, d.scrollMaximum - d.scrollPage + 1));
    d.bar->setPageStep(std::max(1, d.scrollPage));
    // Set after the range, because the bar clamps its value to the range in force.
    d.bar->setValue(position);
}

void GridWindow::SetScrollPosition(int position) {
    if (!impl_->bar) return;
    const QSignalBlocker quiet(impl_->bar);
    impl_->bar->setValue(position);
}

int GridWindow::ScrollPosition() const { return impl_->bar ? impl_->bar->value() : 0; }

// Drives the bar as a click would: triggerAction emits actionTriggered, so the handler set up in
// Create reports to the listener. Thumb requests and EndScroll have no such action and give false.
bool GridWindow::UserScroll(GridScroll request) {
    Impl& d = *impl_;
    if (!d.bar) return false;
    switch (request) {
    case GridScroll::LineUp: d.bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case GridScroll::LineDown: d.bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case GridScroll::PageUp: d.bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case GridScroll::PageDown: d.bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case GridScroll::Top: d.bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case GridScroll::Bottom: d.bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: return false;
    }
    return true;
}

// Plays a user's edit from start to end: scrolls the pair into view, focuses its edit, replaces
// the text and presses Tab. Here pair counts through the whole list, while rows holds only those
// on screen. With 4 rows, top 0 and pair 6, it scrolls down until top is 3 and then uses row 3.
bool GridWindow::UserEdit(int pair, int column, const std::string& text) {
    Impl& d = *impl_;
    if (!d.frame || pair < 0 || (column != 0 && column != 1)) return false;
    // The arrows move one row at a time; a pair past the list's end cannot
    // come into view.
    for (int guard = 0; guard < 100000; ++guard) {
        const int top = listener_.GridTop();
        const int rows = static_cast<int>(d.rows.size());
        if (pair >= top && pair < top + rows) break;
        listener_.OnGridScroll(pair < top ? GridScroll::LineUp : GridScroll::LineDown, 0);
        // The listener did not move the list, so it is at its end and further steps would change
        // nothing.
        if (listener_.GridTop() == top) return false;
    }
    const int row = pair - listener_.GridTop();
    if (row < 0 || row >= static_cast<int>(d.rows.size())) return false;
    const int id = (column == 0 ? kGridKeyEditBase : kGridValueEditBase) + row;
    QPointer<QWidget> w = d.Edit(id);
    if (!w) return false;
    w->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(w.data())) {
        // Selecting and inserting replaces the text as typing does and marks the edit modified,
        // whereas setText would clear that mark.
        line->selectAll();
        line->insert(ToQ(text));
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w.data())) {
        multi->selectAll();
        multi->insertPlainText(ToQ(text));
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Goes straight to GridEdit::event, which reports a forward Tab through OnGridTab. The true
    // that follows says the input was delivered, not what the listener made of it.
    QApplication::sendEvent(w.data(), &press);
    return true;
}

}  // namespace platform
