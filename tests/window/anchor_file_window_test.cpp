// Window-system test: the anchor-listing file dialog as the user meets it,
// the toolkit's own file dialog with the program's panel in its layout.
// Selecting a page fills the panel's list with the page's anchors; OK hands
// back the file and the anchor chosen.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dialogs/link_dlg.h"

namespace fs = std::filesystem;

TEST(AnchorFileWindow, SelectingAPageListsItsAnchors) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const fs::path folder = fs::path(testing::TempDir()) / "anchor_file_window";
    fs::create_directories(folder);
    const fs::path named = folder / "named.htm";
    std::ofstream(named) << "<html><body><a name=\"b2\">x</a><a name=\"a1\">y</a></body></html>";

    std::string listed;
    bool selected = false;
    QTimer poll;
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFileDialog* files = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) files = d;
        if (!files) return;
        if (!selected) {
            files->setDirectory(QString::fromStdString(folder.string()));
            selected = true;
            return;
        }
        // As the user clicks the page in the list, once the folder is read.
        if (auto* view = files->findChild<QListView*>(QStringLiteral("listView"))) {
            const auto* model = qobject_cast<const QFileSystemModel*>(view->model());
            const QModelIndex page =
                model ? model->index(QString::fromStdString(named.string())) : QModelIndex();
            if (page.isValid() && view->currentIndex() != page) view->setCurrentIndex(page);
        }
        QComboBox* list = nullptr;
        for (QComboBox* combo : files->findChildren<QComboBox*>())
            if (combo->findText(QStringLiteral("None")) >= 0) list = combo;
        if (list && (list->count() > 1 || ++ticks > 100)) {
            listed.clear();
            for (int i = 0; i < list->count(); ++i) listed += (i ? "|" : "") + list->itemText(i).toStdString();
            list->setCurrentIndex(list->findText(QStringLiteral("a1")));
            poll.stop();
            static_cast<QDialog*>(files)->accept();
        } else if (++ticks > 200) {
            poll.stop();
            static_cast<QDialog*>(files)->reject();
        }
    });
    poll.start(50);
    AnchorFileDlg dialog(true, "", "", 0, "HTML Files (*.htm)|*.htm||");
    ASSERT_EQ(dialog.DoModal(), 1);
    EXPECT_EQ(listed, "None|b2|a1");
    char path[300];
    char anchor[16];
    EXPECT_EQ(dialog.GetSelectedPath(path, sizeof path), static_cast<std::int32_t>(named.string().size()));
    EXPECT_EQ(std::string(path), named.string());
    const std::int32_t length = dialog.GetAnchor(anchor, sizeof anchor);
    EXPECT_EQ(std::string(anchor, static_cast<std::size_t>(std::max(length, 0))), "a1");
}
