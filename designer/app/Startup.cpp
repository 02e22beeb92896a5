#include "Startup.h"

#include "About.h"
#include "Application.h"
#include "Sdimain.h"

#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <vector>

namespace {

// The program's icon, a picture drawn for each size. Each is read only when the window system
// first asks for its size: X11 takes every size as the window is made, others take none.
class DrawnIconEngine final : public QIconEngine {
public:
    // Never larger than asked for, as Qt's own icons: a larger picture is scaled down to fit,
    // keeping its shape.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return Fitted(Best(size), size); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const Picture& picture : pictures_) sizes.append(picture.size);
        return sizes;
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        Picture& picture = Best(size);
        if (picture.pixmap.isNull()) picture.pixmap = QPixmap(picture.file);
        const QSize fitted = Fitted(picture, size);
        if (fitted == picture.size) return picture.pixmap;
        return picture.pixmap.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& place, QIcon::Mode mode, QIcon::State state) override
    {
        const QPixmap shown = pixmap(place.size(), mode, state);
        QRect centred(QPoint(), shown.size());
        centred.moveCenter(place.center());
        painter->drawPixmap(centred, shown);
    }
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

private:
    struct Picture {
        QSize size;
        QString file;
        QPixmap pixmap;  // null until asked for
    };

    // The picture of that size, else the smallest larger one, else the largest.
    Picture& Best(const QSize& size)
    {
        for (Picture& picture : pictures_)
            if (picture.size.width() >= size.width() && picture.size.height() >= size.height()) return picture;
        return pictures_.back();
    }

    static QSize Fitted(const Picture& picture, const QSize& size)
    {
        if (picture.size.width() <= size.width() && picture.size.height() <= size.height()) return picture.size;
        return picture.size.scaled(size, Qt::KeepAspectRatio);
    }

    // Smallest first.
    std::vector<Picture> pictures_ = [] {
        std::vector<Picture> pictures;
        for (const int size : {16, 22, 24, 32, 48, 64, 128}) {
            const QString file = size == 32 ? QStringLiteral(":/torwick/ProgramIcon.xpm")
                                            : QStringLiteral(":/torwick/ProgramIcon-%1.png").arg(size);
            pictures.push_back({QSize(size, size), file, {}});
        }
        return pictures;
    }();
};

}  // namespace

void StartDesigner()
{
    vcl::Application->SetTitle("Kelvane");
    vcl::Application->CreateForm(MainForm);
    MainForm->setWindowIcon(QIcon(new DrawnIconEngine));
    vcl::Application->CreateForm(AboutBox);
}
