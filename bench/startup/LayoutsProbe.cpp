// The fair floor: the designer's two stored layouts built by plain Qt (the uic
// classes over Qt's own widgets, each in a main window), with no layer and no
// handlers, ended after the first paint. Each is scaled to the screen as the
// layer scales a form, and its controls are made as the layer makes them where
// that shows, so that the floor paints what the designer paints, pixel for pixel
// (the test startup_floor_paints_as_designer compares the two first paints).

#include "ui_AboutBox.h"
#include "ui_MainForm.h"

#include "FirstPaint.h"

#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QToolButton>

namespace {

// Layout pixels are 120 to the inch; rounded half away from zero.
int Scaled(int layoutPixels, int screenDpi)
{
    const long long product = static_cast<long long>(layoutPixels) * screenDpi;
    return static_cast<int>((product >= 0 ? product + 60 : product - 60) / 120);
}

// The layout's font height and weight, in the desktop's family: the designer's families
// ("System", "MS Sans Serif") are not on a Linux desktop, where it keeps the desktop's.
void ApplyFont(QWidget& target, const QObject& settings, int dpi)
{
    const QVariant height = settings.property("FontHeight");
    if (!height.isValid()) return;
    QFont font = target.font();
    font.setPixelSize(Scaled(height.toInt(), dpi));
    font.setBold(settings.property("FontBold").toBool());
    target.setFont(font);
}

// What the layout placed, not the parts that Qt puts inside a control.
bool FromLayout(const QWidget& widget)
{
    const QString name = widget.objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The client area takes the form's font as it is made, before its controls, as the layer's
// client area does: set later, the font would reach every control as a change.
class ClientAreaFont : public QObject {
public:
    explicit ClientAreaFont(QMainWindow& window) : window_(window) { window_.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::ChildAdded) {
            if (auto* client = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                window_.removeEventFilter(this);
                ApplyFont(*client, window_, qRound(window_.screen()->logicalDotsPerInch()));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMainWindow& window_;
};

// The client area at its size, each control at its place and in its own font, the window
// fixed around the menu and the client area.
void ScaleToScreen(QMainWindow& window)
{
    const int dpi = qRound(window.screen()->logicalDotsPerInch());
    QWidget* client = window.centralWidget();
    client->setFixedSize(
        Scaled(window.property("ClientWidth").toInt(), dpi), Scaled(window.property("ClientHeight").toInt(), dpi));
    for (QWidget* widget : client->findChildren<QWidget*>()) {
        if (!FromLayout(*widget)) continue;
        const QRect place = widget->geometry();
        widget->setGeometry(
            Scaled(place.x(), dpi), Scaled(place.y(), dpi), Scaled(place.width(), dpi), Scaled(place.height(), dpi));
        ApplyFont(*widget, *widget, dpi);
    }
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The controls as the layer makes them, where that shows on the screen: its combo boxes are
// editable and, as the platform's, complete nothing; its labels are as wide as their captions
// (measured as the layer measures them) and its speed buttons flat.
void AsTheLayerMakesThem(QMainWindow& window)
{
    static QCompleter none;
    for (QComboBox* box : window.findChildren<QComboBox*>()) {
        auto* edit = new QLineEdit(box);
        edit->setCompleter(&none);  // else Qt makes a default completer only to have it taken off
        box->setLineEdit(edit);
        box->setCompleter(nullptr);
        box->setCurrentIndex(-1);
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!FromLayout(*label)) continue;
        const QMargins margins = label->contentsMargins();
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + margins.left() + margins.right() +
            2 * label->margin();
        if (!label->wordWrap() && needed > label->width()) label->resize(needed, label->height());
    }
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (FromLayout(*button)) button->setAutoRaise(true);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    FirstPaint::HoldTheCaretForThePicture();
    QMainWindow mainWindow;
    Ui::MainForm mainForm;
    ClientAreaFont mainFont(mainWindow);
    mainForm.setupUi(&mainWindow);
    ScaleToScreen(mainWindow);
    AsTheLayerMakesThem(mainWindow);
    // What the designer's start puts in its boxes.
    mainForm.CBase->setEditText(QStringLiteral("TComponent"));
    mainForm.CGroup->setEditText(QStringLiteral("Samples"));
    QMainWindow aboutWindow;
    Ui::AboutBox aboutBox;
    ClientAreaFont aboutFont(aboutWindow);
    aboutBox.setupUi(&aboutWindow);
    ScaleToScreen(aboutWindow);
    mainWindow.show();
    // The form's first control has the focus, as the layer gives it when the form is shown.
    const QString firstName = mainWindow.property("ActiveControl").toString();
    if (auto* first = firstName.isEmpty() ? nullptr : mainWindow.findChild<QWidget*>(firstName)) first->setFocus();
    FirstPaint painted(mainWindow, [] { QCoreApplication::exit(0); });
    return application.exec();
}
