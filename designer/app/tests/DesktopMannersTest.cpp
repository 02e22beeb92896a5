// What a desktop reads off the window: its own icon at the sizes a window manager and a panel
// show, each the picture drawn at that size; the About box's role, a dialog box; the menu
// items as a screen reader reaches them from the menu bar, each with its hint as description.

#include "WindowFixture.h"

#include <QAccessible>
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QWindow>

namespace {

using DesktopMannersTest = WindowTest;

TEST_F(DesktopMannersTest, TheWindowCarriesTheIconAtEachSizeDrawn)
{
    ASSERT_NE(MainForm->windowHandle(), nullptr);
    // What Qt hands to the window system as the window's icon.
    const QIcon icon = MainForm->windowHandle()->icon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QString drawn = size == 32 ? QStringLiteral(":/torwick/ProgramIcon.xpm")
                                         : QStringLiteral(":/torwick/ProgramIcon-%1.png").arg(size);
        // Compared premultiplied, as Qt keeps a pixmap with an alpha channel.
        EXPECT_EQ(icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
            QImage(drawn).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // Between the drawn sizes the next larger picture is scaled down; past the largest it stays
    // as drawn, never larger than asked for.
    EXPECT_EQ(icon.actualSize(QSize(20, 20)), QSize(20, 20));
    EXPECT_EQ(icon.pixmap(QSize(20, 20), 1.0).size(), QSize(20, 20));
    EXPECT_EQ(icon.actualSize(QSize(256, 256)), QSize(128, 128));
    EXPECT_EQ(icon.pixmap(QSize(256, 256), 1.0).size(), QSize(128, 128));
    // A place of another shape gets the picture whole, as large as fits, in its middle.
    EXPECT_EQ(icon.actualSize(QSize(32, 16)), QSize(16, 16));
    EXPECT_EQ(icon.pixmap(QSize(32, 16), 1.0).size(), QSize(16, 16));
    QImage place(64, 32, QImage::Format_ARGB32_Premultiplied);
    place.fill(Qt::transparent);
    {
        QPainter painter(&place);
        icon.paint(&painter, place.rect());
    }
    EXPECT_EQ(place.copy(16, 0, 32, 32), icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(place.format()));
}

TEST_F(DesktopMannersTest, TheAboutBoxReadsAsADialogAndTheMainWindowAsAWindow)
{
    AboutBox->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(AboutBox));
    QAccessibleInterface* about = QAccessible::queryAccessibleInterface(AboutBox);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->role(), QAccessible::Dialog);
    EXPECT_EQ(about->text(QAccessible::Name), QStringLiteral("About"));
    EXPECT_GT(about->childCount(), 0);
    AboutBox->hide();
    QAccessibleInterface* main = QAccessible::queryAccessibleInterface(MainForm);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->role(), QAccessible::Window);
}

TEST_F(DesktopMannersTest, MenuItemsReadWithTheirCaptionsAndTheirHintsAsDescriptions)
{
    const struct {
        int menu;
        int item;  // -1: the menu's own title in the bar
        const char* name;
        const char* accelerator;
        const char* description;
        QAccessible::Role role;
    } rows[] = {
        {0, -1, "File", "Alt+F", "", QAccessible::MenuItem},
        {0, 0, "New", "Alt+N", "", QAccessible::MenuItem},
        {0, 1, "Save...", "Alt+S", "Save current file", QAccessible::MenuItem},
        {0, 2, "", "", "", QAccessible::Separator},
        {0, 3, "Exit", "Alt+X", "Exit application", QAccessible::MenuItem},
        {1, -1, "Help", "Alt+H", "", QAccessible::MenuItem},
        {1, 0, "About...", "Alt+A", "", QAccessible::MenuItem},
    };
    auto* bar = MainForm->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* barReading = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(barReading, nullptr);
    ASSERT_EQ(barReading->childCount(), 2);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QAccessibleInterface* title = barReading->child(row.menu);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->parent(), barReading);
        QAccessibleInterface* reading = title;
        if (row.item >= 0) {
            ASSERT_EQ(title->childCount(), 1);
            QAccessibleInterface* menu = title->child(0);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
            reading = menu->child(row.item);
            ASSERT_NE(reading, nullptr);
            EXPECT_EQ(reading->parent(), menu);
            EXPECT_EQ(menu->indexOfChild(reading), row.item);
        }
        EXPECT_EQ(reading->role(), row.role);
        EXPECT_EQ(reading->text(QAccessible::Name), QString::fromLatin1(row.name));
        EXPECT_EQ(reading->text(QAccessible::Accelerator), QString::fromLatin1(row.accelerator));
        EXPECT_EQ(reading->text(QAccessible::Description), QString::fromLatin1(row.description));
        QAccessibleActionInterface* actions = reading->actionInterface();
        if (row.role == QAccessible::Separator) continue;
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->actionNames(),
            QStringList{row.item < 0 ? QAccessibleActionInterface::showMenuAction()
                                     : QAccessibleActionInterface::pressAction()});
    }
}

}  // namespace
