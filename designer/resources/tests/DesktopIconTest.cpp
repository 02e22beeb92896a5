// The desktop icon at every size the package installs shows the 32 x 32 picture: the bitmaps are
// that picture scaled, and the scalable icon renders to it (through librsvg, as desktops and the
// catalogue tools render it). The window's own icon is DesktopMannersTest's.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <optional>

namespace {

const QString sourceDir = QStringLiteral(TORWICK_RESOURCES_DIR);

QImage loadArgb(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

constexpr QRgb outline = 0xFF000000;  // drawn beneath the whole scalable icon

// The picture's pixels that the pixel x, y of a size x size image covers.
QList<QRgb> cellsUnder(const QImage& picture, int size, int x, int y)
{
    QList<QRgb> cells;
    const int scale = picture.width();
    for (int row = y * scale / size; row * size < (y + 1) * scale; ++row)
        for (int column = x * scale / size; column * size < (x + 1) * scale; ++column)
            cells.append(picture.pixel(column, row));
    return cells;
}

// Where the image is not the picture drawn at its size: empty when it is. A pixel that lies inside
// one cell of the picture has that cell's colour; one that several cells share is a blend of them,
// each channel between theirs (and, with the colour beneath given, that one's), its alpha between
// theirs. Transparent pixels compare equal whatever their colour.
QString drawingDifference(const QImage& image, const QImage& picture, std::optional<QRgb> beneath = std::nullopt)
{
    if (image.width() != image.height()) return QStringLiteral("not square");
    const int size = image.width();
    constexpr int rounding = 1;  // a renderer's own rounding of the cell's colour
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            QList<QRgb> cells = cellsUnder(picture, size, x, y);
            const auto channelsOf = [](QRgb colour) {
                return std::array<int, 4>{qAlpha(colour), qRed(colour), qGreen(colour), qBlue(colour)};
            };
            std::array<int, 4> low{255, 255, 255, 255};
            std::array<int, 4> high{0, 0, 0, 0};
            bool visible = false;
            for (const QRgb cell : cells) {
                low[0] = std::min(low[0], qAlpha(cell));
                high[0] = std::max(high[0], qAlpha(cell));
            }
            if (cells.size() > 1 && beneath) cells.append(*beneath);
            for (const QRgb cell : cells) {
                if (qAlpha(cell) == 0) continue;
                visible = true;
                const auto channels = channelsOf(cell);
                for (int at = 1; at < 4; ++at) {
                    low[at] = std::min(low[at], channels[at]);
                    high[at] = std::max(high[at], channels[at]);
                }
            }
            const auto channels = channelsOf(pixel);
            bool inside = channels[0] >= low[0] - rounding && channels[0] <= high[0] + rounding;
            for (int at = 1; at < 4 && visible && channels[0] != 0; ++at)
                inside = inside && channels[at] >= low[at] - rounding && channels[at] <= high[at] + rounding;
            if (!inside) {
                return QStringLiteral("pixel %1,%2 of %3 is %4, outside the cells it covers")
                    .arg(x)
                    .arg(y)
                    .arg(size)
                    .arg(pixel, 8, 16, QChar('0'));
            }
        }
    }
    return {};
}

}  // namespace

class DesktopIconTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bitmap_data();
    void bitmap();
    void scalable_data();
    void scalable();

private:
    QImage picture_;
    QString renderer_;
    QTemporaryDir rendered_;
};

void DesktopIconTest::initTestCase()
{
    picture_ = loadArgb(sourceDir + "/ProgramIcon.png");
    QCOMPARE(picture_.size(), QSize(32, 32));
    // The desktop's own copy and the one the program compiles in are one picture.
    QCOMPARE(picture_, loadArgb(":/torwick/ProgramIcon.xpm"));
    renderer_ = QStandardPaths::findExecutable("rsvg-convert");
    QVERIFY2(!renderer_.isEmpty(),
        "rsvg-convert is missing: install the Debian package librsvg2-bin "
        "(scripts/debian-packages.txt)");
    QVERIFY(rendered_.isValid());
}

void DesktopIconTest::bitmap_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 48, 64, 128, 256}) QTest::newRow(qPrintable(QString::number(size))) << size;
}

void DesktopIconTest::bitmap()
{
    QFETCH(int, size);
    const QImage image = loadArgb(QStringLiteral("%1/ProgramIcon-%2.png").arg(sourceDir).arg(size));
    QVERIFY2(!image.isNull(), qPrintable(QString::number(size)));
    QCOMPARE(image.size(), QSize(size, size));
    const QString found = drawingDifference(image, picture_);
    QVERIFY2(found.isEmpty(), qPrintable(found));
    // Between whole multiples the shared pixels blend; they are not the nearest cell's copy.
    if (size % picture_.width() != 0) QVERIFY(image != picture_.scaled(size, size));
}

void DesktopIconTest::scalable_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("32") << 32;
    QTest::newRow("48") << 48;
    QTest::newRow("64") << 64;
    QTest::newRow("256") << 256;
}

void DesktopIconTest::scalable()
{
    QFETCH(int, size);
    const QString output = rendered_.filePath(QStringLiteral("ProgramIcon-%1.png").arg(size));
    QProcess renderer;
    renderer.start(renderer_,
        {"-w", QString::number(size), "-h", QString::number(size), "-o", output, sourceDir + "/ProgramIcon.svg"});
    QVERIFY2(renderer.waitForFinished(60000), "rsvg-convert did not finish");
    QVERIFY2(renderer.exitStatus() == QProcess::NormalExit && renderer.exitCode() == 0,
        renderer.readAllStandardError().constData());
    const QImage image = loadArgb(output);
    QCOMPARE(image.size(), QSize(size, size));
    const QString found = drawingDifference(image, picture_, outline);
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

QTEST_MAIN(DesktopIconTest)
#include "DesktopIconTest.moc"
