// The peer of the cold-start benchmark: a plain Qt program with what the
// editor's first window has (a main window over an MDI area, the items of
// menu 128, a status bar with three indicator panes), which quits as soon
// as its window is shown (painted once).
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("Quillet");
    window.setCentralWidget(new QMdiArea);
    QMenu* file = window.menuBar()->addMenu("&File");
    for (const char* item : {"&New\tCtrl+N", "New &Frame Set\tCtrl+Shift+N", "&Open...\tCtrl+O"})
        file->addAction(item);
    file->addSeparator();
    for (const char* item : {"Open &Local Site...", "Open F&TP Site...", "&Download Remote File..."})
        file->addAction(item);
    file->addSeparator();
    file->addAction("Recent File");
    file->addSeparator();
    file->addAction("E&xit");
    QMenu* view = window.menuBar()->addMenu("&View");
    QMenu* bars = view->addMenu("&Toolbars");
    for (const char* item : {"&Standard", "&Properties/Views", "&Insert", "&Format/Style",
                             "&Form Tools", "&Link", "&Image Tools"})
        bars->addAction(item);
    view->addAction("&Status Bar");
    view->addSeparator();
    view->addAction("Pr&eferences...");
    QMenu* help = window.menuBar()->addMenu("&Help");
    help->addAction("&Help Topics");
    help->addSeparator();
    help->addAction("&About Tolverin Quillet");
    help->addAction("&Skylift");
    window.statusBar()->addWidget(new QLabel("Ready"), 1);
    for (const char* pane : {"CAP", "NUM", "SCRL"}) window.statusBar()->addPermanentWidget(new QLabel(pane));
    window.resize(600, 450);
    // Shown means painted once, as the editor's window is before it quits.
    struct QuitAfterPaint : QObject {
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) QTimer::singleShot(0, qApp, &QApplication::quit);
            return false;
        }
    } quitAfterPaint;
    window.installEventFilter(&quitAfterPaint);
    window.show();
    return app.exec();
}
