#pragma once
// Ends the program once the watched window has been painted for the first time. With
// TORWICK_FIRST_PAINT set, the window's picture is saved there as PNG first, so that a test can
// see that two programs paint the same.

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPixmap>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>

class FirstPaint : public QObject {
public:
    // Called before any control has the focus: with a picture to save, the caret does not blink,
    // so that the picture does not depend on how long the start took.
    static void HoldTheCaretForThePicture()
    {
        if (qEnvironmentVariableIsSet("TORWICK_FIRST_PAINT")) QGuiApplication::styleHints()->setCursorFlashTime(0);
    }

    FirstPaint(QWidget& window, std::function<void()> end) : window_(window), end_(std::move(end))
    {
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            // After this paint has run to its end.
            QTimer::singleShot(0, this, [this] {
                SavePicture();
                end_();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void SavePicture() const
    {
        const QString path = qEnvironmentVariable("TORWICK_FIRST_PAINT");
        if (path.isEmpty()) return;
        if (!window_.grab().save(path, "PNG")) std::fprintf(stderr, "cannot save %s\n", qPrintable(path));
    }

    QWidget& window_;
    std::function<void()> end_;
};
