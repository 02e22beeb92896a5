// Each picture, loaded from the compiled-in resources, has its fixed size and colour depth, a transparent
// ground, and each greyed image really differs from the picture it greys.
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QTest>

namespace {

// The classic 16-colour palette of 4-bit bitmaps.
const QSet<QRgb> classicPalette = {
    0xFF000000,
    0xFF800000,
    0xFF008000,
    0xFF808000,
    0xFF000080,
    0xFF800080,
    0xFF008080,
    0xFFC0C0C0,
    0xFF808080,
    0xFFFF0000,
    0xFF00FF00,
    0xFFFFFF00,
    0xFF0000FF,
    0xFFFF00FF,
    0xFF00FFFF,
    0xFFFFFFFF,
};

constexpr QRgb transparent = 0x00000000;

QImage loadArgb(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

// Every transparent pixel counts as the one transparent colour, as in an indexed bitmap.
QSet<QRgb> coloursOf(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            colours.insert(qAlpha(pixel) == 0 ? transparent : pixel);
        }
    }
    return colours;
}

}  // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void picture_data();
    void picture();
};

void PicturesTest::picture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("greys");  // the picture this one is the greyed image of, or empty

    QTest::newRow("NewBtn") << ":/torwick/NewBtn.xpm" << QSize(19, 19) << 256 << "";
    QTest::newRow("SaveBtn") << ":/torwick/SaveBtn.xpm" << QSize(20, 20) << 16 << "";
    QTest::newRow("SaveBtnDisabled") << ":/torwick/SaveBtnDisabled.xpm" << QSize(20, 20) << 16
                                     << ":/torwick/SaveBtn.xpm";
    QTest::newRow("ExitBtn") << ":/torwick/ExitBtn.xpm" << QSize(20, 20) << 16 << "";
    QTest::newRow("ExitBtnDisabled") << ":/torwick/ExitBtnDisabled.xpm" << QSize(20, 20) << 16
                                     << ":/torwick/ExitBtn.xpm";
    QTest::newRow("ProgramIcon") << ":/torwick/ProgramIcon.xpm" << QSize(32, 32) << 16 << "";
    QTest::newRow("OkGlyph") << ":/torwick/OkGlyph.xpm" << QSize(18, 18) << 16 << "";
}

void PicturesTest::picture()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(int, depth);
    QFETCH(QString, greys);

    const QImage image = loadArgb(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);

    // The transparent colour takes one of the depth's entries, as in the bitmaps these stand for.
    const QSet<QRgb> colours = coloursOf(image);
    QVERIFY2(colours.size() <= depth, qPrintable(QString::number(colours.size())));
    if (depth == 16)
        for (const QRgb colour : colours)
            QVERIFY2(colour == transparent || classicPalette.contains(colour), qPrintable(QString::number(colour, 16)));

    if (!greys.isEmpty()) {
        const QImage enabled = loadArgb(greys);
        QCOMPARE(enabled.size(), image.size());
        QVERIFY(enabled != image);
    }
}

QTEST_MAIN(PicturesTest)
#include "PicturesTest.moc"
