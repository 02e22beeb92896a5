// What a desktop reads off the window: its own icon at the sizes a window manager and a panel
// show, each the picture drawn at that size; the About box's role, a dialog box.

#include "WindowFixture.h"

#include <QAccessible>
#include <QIcon>
#include <QImage>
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

}  // namespace
