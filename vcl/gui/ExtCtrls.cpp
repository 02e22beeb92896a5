/*
 * Draws a panel's caption and runs the click handler of a flat button. Both ways of setting a
 * caption meet in SetCaptionText, which stores it as Unicode and schedules the repaint that
 * paintEvent carries out.
 */
#include "ExtCtrls.h"

#include "EventRules.h"
#include "Windows1252Text.h"

#include <QPainter>

namespace vcl {

TPanel::TPanel(QWidget* parent) : QFrame(parent), TControl(this) {}

ShortString TPanel::Caption() const { return ShortString(EncodeWindows1252(caption_)); }

void TPanel::SetCaption(std::string_view caption) { SetCaptionText(DecodeWindows1252(caption)); }

void TPanel::SetCaptionText(const QString& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    update();
    // The name is set only on a caption change, so StatusLine has to be on before the caption
    // arrives.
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
    // A frame of 2 and an average character width of 7 keep 2 + 3 = 5 pixels free at each side.
    painter.drawText(
        contentsRect().adjusted(margin, 0, -margin, 0), static_cast<int>(alignment_ | Qt::TextSingleLine), caption_);
}

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent), TControl(this)
{
    NameEvents({{"OnClick", &OnClick}});
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    // Click lets a handler's error through to code that calls it directly; for the user's click,
    // Dispatch catches it before it reaches Qt.
    connect(this, &QAbstractButton::clicked, this, [this] { Dispatch([this] { Click(); }); });
}

void TSpeedButton::Click() { NestedChange(OnClick, this); }

}  // namespace vcl
