#pragma once
// Ends the program once the watched window has been painted for the first time.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>

class FirstPaint : public QObject {
public:
    FirstPaint(QObject& window, std::function<void()> end) : window_(window), end_(std::move(end))
    {
        window_.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Paint) {
            window_.removeEventFilter(this);
            // After this paint has run to its end.
            QTimer::singleShot(0, this, end_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QObject& window_;
    std::function<void()> end_;
};
