#include "ExtCtrls.h"

#include "Application.h"
#include "Texts.h"

#include <QPainter>

namespace vcl {

TPanel::TPanel(QWidget* parent) : QFrame(parent), TControl(this) {}

ShortString TPanel::Caption() const { return ShortString(FromQString(caption_)); }

void TPanel::SetCaption(std::string_view caption) { SetCaptionText(ToQString(caption)); }

void TPanel::SetCaptionText(const QString& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    update();
    if (statusLine_) setAccessibleName(caption);
}

void TPanel::SetAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void TPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    // The platform keeps the caption clear of the bevel by a few pixels.
    const int margin = frameWidth() + fontMetrics().averageCharWidth() / 2;
    painter.drawText(
        contentsRect().adjusted(margin, 0, -margin, 0), static_cast<int>(alignment_ | Qt::TextSingleLine), caption_);
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent), TControl(this)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QAbstractButton::clicked, this, [this] { Application->Dispatch([this] { Click(); }); });
}

void TSpeedButton::Click()
{
    if (OnClick) OnClick(this);
}

bool TSpeedButton::BindEvent(std::string_view eventName, const TNotifyEvent& handler)
{
    if (eventName != "OnClick") return TControl::BindEvent(eventName, handler);
    OnClick = handler;
    return true;
}

}  // namespace vcl
