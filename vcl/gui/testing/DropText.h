#pragma once
// Drops text onto a widget as a drag from another program ends there: the drag
// enters, moves to the middle and is dropped; fails the test when the drop is not taken.

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace vcl::testing {

inline void DropText(QWidget* target, const QString& text)
{
    QMimeData data;
    data.setText(text);
    const QPointF place = QRectF(target->rect()).center();
    QDragEnterEvent enter(place.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(place.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(place, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_TRUE(drop.isAccepted()) << "the drop was not taken";
}

}  // namespace vcl::testing
