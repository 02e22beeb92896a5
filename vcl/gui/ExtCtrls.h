#pragma once
// Panels, pictures and the two picture buttons of the layer.

#include "Controls.h"
#include "ShortString.h"
#include "StdCtrls.h"

#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <string_view>

namespace vcl {

// A bevelled panel whose caption is drawn inside it (the frame from the layout).
// One the layout marks as a status line reads as one to assistive technology,
// with its caption as its name, and announces each new caption.
class TPanel : public QFrame, public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ CaptionText WRITE SetCaptionText)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool StatusLine READ StatusLine WRITE SetStatusLine)
public:
    explicit TPanel(QWidget* parent = nullptr);

    ShortString Caption() const;
    void SetCaption(std::string_view caption);
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    bool StatusLine() const { return statusLine_; }
    void SetStatusLine(bool statusLine) { statusLine_ = statusLine; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString CaptionText() const { return caption_; }
    void SetCaptionText(const QString& caption);

    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    bool statusLine_ = false;
};

// A picture; the layout's scaledContents stretches it to the box.
class TImage : public QLabel, public TControl {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr) : QLabel(parent), TControl(this) {}
};

// A push button with a picture (the layout's icon) beside its caption.
class TBitBtn : public TButton {
    Q_OBJECT
public:
    explicit TBitBtn(QWidget* parent = nullptr) : TButton(parent) {}
};

// A flat tool button with a picture and its own greyed picture for the
// disabled state; it never takes the focus, so a command given with it leaves
// the focus where it was.
class TSpeedButton : public QToolButton, public TControl {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    void Click();
    TNotifyEvent OnClick;
};

}  // namespace vcl
