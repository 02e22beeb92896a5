#include "Forms.h"

#include "Application.h"
#include "EventRules.h"
#include "Exceptions.h"
#include "StdCtrls.h"
#include "Windows1252Text.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

#include <stdexcept>

namespace vcl {

namespace {

// Settings of the stored layout that Qt's own properties do not cover.
constexpr const char* ClientWidth = "ClientWidth";
constexpr const char* ClientHeight = "ClientHeight";
constexpr const char* FontName = "FontName";
constexpr const char* FontHeight = "FontHeight";
constexpr const char* FontBold = "FontBold";
constexpr const char* BorderStyle = "BorderStyle";  // "bsSingle" or "bsDialog"
constexpr const char* Position = "Position";        // "poDefault" or "poScreenCenter"
constexpr const char* ActiveControl = "ActiveControl";

// Looked up in the list of installed families: QFontDatabase::hasFamily first asks
// fontconfig what the name stands for, a pass through its rules for every name, and the
// layouts ask for few families, each more than once.
bool HasFamily(const QString& name)
{
    static QHash<QString, bool> known;
    const auto found = known.constFind(name);
    if (found != known.cend()) return *found;
    return known[name] = QFontDatabase::families().contains(name, Qt::CaseInsensitive);
}

void ApplyFont(QWidget& target, const QObject& settings, int dpi)
{
    const QVariant height = settings.property(FontHeight);
    if (!height.isValid()) return;
    QFont font = target.font();
    // A family this machine lacks keeps the desktop's own: asking for it would
    // only send the font matcher through its whole fallback list.
    const QString name = settings.property(FontName).toString();
    if (!name.isEmpty() && HasFamily(name)) font.setFamilies({name});
    font.setPixelSize(TForm::Scaled(height.toInt(), dpi));
    font.setBold(settings.property(FontBold).toBool());
    target.setFont(font);
}

void ShowHint(const QString& hint)
{
    Dispatch([&] { Application->SetHint(EncodeWindows1252(hint)); });
}

void ShowMenuHint(const QAction* item) { ShowHint(item ? GetLongHint(HintOf(*item)) : QString()); }

// The application's hint follows the pointer: over one of our forms it is the
// long hint of the control under it, enabled or disabled, which Qt does not
// tell us (a disabled control gets no mouse events of its own); it is empty
// once the pointer has left the form.
class ApplicationHintTracker : public QObject {
public:
    explicit ApplicationHintTracker(QObject* application) : QObject(application), lastSeen_(QCursor::pos())
    {
        application->installEventFilter(this);
        // A box takes the pointer's moves while it is open; the window under
        // the pointer shows its hint without waiting for the next move.
        OnModalEnd = [this] { LookAgain(); };
    }
    ~ApplicationHintTracker() override { OnModalEnd = nullptr; }
    ApplicationHintTracker(const ApplicationHintTracker&) = delete;
    ApplicationHintTracker& operator=(const ApplicationHintTracker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            if (auto* widget = qobject_cast<QWidget*>(watched)) {
                lastSeen_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                ShowHintAt(widget->window(), lastSeen_);
            }
            break;
        case QEvent::Leave:
            // The pointer left one of our windows.
            if (qobject_cast<TForm*>(watched)) ShowHint({});
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void ShowHintAt(QWidget* window, QPoint place)
    {
        if (!qobject_cast<TForm*>(window)) return;
        QWidget* under = window->childAt(window->mapFromGlobal(place));
        ShowHint(LongHintAt(under ? under : window));
    }

    // The control under the pointer as it is now.
    void LookAgain()
    {
        const QPoint place = PointerNow();
        if (QWidget* window = QApplication::topLevelAt(place); window && qobject_cast<TForm*>(window))
            ShowHintAt(window, place);
        else ShowHint({});
    }

    QPoint PointerNow() const
    {
        static const bool known = PlatformKnowsPointer(QGuiApplication::platformName());
        return known ? QCursor::pos() : lastSeen_;
    }

    // Where the last mouse event came, over one of our windows or boxes, in screen coordinates.
    QPoint lastSeen_;
};

// One for the application, made with its first form; it goes with the application.
void TrackApplicationHint()
{
    static QPointer<QObject> tracker;
    if (!tracker && Application) tracker = new ApplicationHintTracker(Application);
}

}  // namespace

TClientArea::TClientArea(QWidget* form) : QWidget(form)
{
    // The layout gives the form its settings before it builds the client area.
    // Set only after the controls exist, the font would reach each of them as
    // a change and each would lay its text out again.
    if (const auto* owner = qobject_cast<const TForm*>(form)) ApplyFont(*this, *owner, owner->ScreenDpi());
}

bool PlatformKnowsPointer(QStringView platformName)
{
    return platformName == u"xcb" || platformName.startsWith(u"wayland");
}

TForm::TForm(QWidget* parent) : QMainWindow(parent) { TrackApplicationHint(); }

TForm::~TForm() = default;

int TForm::Scaled(int layoutPixels, int screenDpi)
{
    // Rounded half away from zero, as the platform's MulDiv does.
    const long long product = static_cast<long long>(layoutPixels) * screenDpi;
    return static_cast<int>((product >= 0 ? product + 60 : product - 60) / 120);
}

int TForm::ScreenDpi() const { return qRound(screen()->logicalDotsPerInch()); }

void TForm::ReadLayout(const THandlers& handlers)
{
    ScaleToScreen();
    BindHandlers(handlers);
    FollowMenuHints();
    ApplyBorderStyle();
    for (QWidget* widget : findChildren<QWidget*>())
        if (dynamic_cast<TControl*>(widget)) ApplyHint(*widget);
    for (QWidget* widget : findChildren<QWidget*>())
        if (auto* control = dynamic_cast<TControl*>(widget)) control->Loaded();
}

void TForm::ScaleToScreen()
{
    const int dpi = ScreenDpi();
    auto* client = qobject_cast<TClientArea*>(centralWidget());
    if (!client) throw std::logic_error(objectName().toStdString() + ": the layout has no client area");
    client->setFixedSize(Scaled(property(ClientWidth).toInt(), dpi), Scaled(property(ClientHeight).toInt(), dpi));
    // Only the layout's own controls have places in layout units; the parts
    // that Qt puts inside them place themselves.
    for (QWidget* widget : client->findChildren<QWidget*>()) {
        if (!dynamic_cast<TControl*>(widget)) continue;
        const QRect place = widget->geometry();
        widget->setGeometry(
            Scaled(place.x(), dpi), Scaled(place.y(), dpi), Scaled(place.width(), dpi), Scaled(place.height(), dpi));
        ApplyFont(*widget, *widget, dpi);
    }
}

void TForm::BindHandlers(const THandlers& handlers)
{
    QList<QObject*> objects = findChildren<QObject*>();
    objects.prepend(this);
    for (QObject* object : objects) {
        for (const QByteArray& eventName : object->dynamicPropertyNames()) {
            if (!eventName.startsWith("On")) continue;
            const QString handlerName = object->property(eventName).toString();
            const auto handler = handlers.find(handlerName.toStdString());
            const char* failure = nullptr;
            if (handler == handlers.end()) failure = "the form has no such handler";
            else if (!BindEvent(*object, eventName.toStdString(), handler->second))
                failure = "no such event of that kind";
            // A layout that names what the form does not offer is a fault of the program itself.
            if (failure)
                throw std::logic_error(QStringLiteral("%1.%2 = %3: %4")
                                           .arg(object->objectName(), QString::fromLatin1(eventName), handlerName,
                                               QString::fromLatin1(failure))
                                           .toStdString());
        }
    }
}

bool TForm::BindEvent(QObject& object, const std::string& eventName, const THandler& handler)
{
    const auto* notify = std::get_if<TNotifyEvent>(&handler);
    if (&object == this) {
        if (eventName == "OnCreate" && notify) OnCreate = *notify;
        else if (const auto* close = std::get_if<TCloseEvent>(&handler); eventName == "OnClose" && close)
            OnClose = *close;
        else return false;
        return true;
    }
    if (auto* control = dynamic_cast<TControl*>(&object)) {
        if (notify) return control->BindEvent(eventName, *notify);
        if (const auto* key = std::get_if<TKeyEvent>(&handler)) return control->BindEvent(eventName, *key);
        return false;
    }
    if (auto* item = qobject_cast<QAction*>(&object); item && notify && eventName == "OnClick") {
        connect(item, &QAction::triggered, this, [item, click = *notify] { UserInput(click, item); });
        return true;
    }
    return false;
}

void TForm::FollowMenuHints()
{
    for (QMenuBar* bar : findChildren<QMenuBar*>()) connect(bar, &QMenuBar::hovered, this, &ShowMenuHint);
    for (QMenu* menu : findChildren<QMenu*>()) {
        connect(menu, &QMenu::hovered, this, &ShowMenuHint);
        connect(menu, &QMenu::aboutToHide, this, [] { ShowMenuHint(nullptr); });
    }
}

void TForm::ApplyBorderStyle()
{
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (property(BorderStyle).toString() == QLatin1String("bsDialog")) flags |= Qt::Dialog;
    else flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    // Both styles are fixed-size: the window is the menu plus the client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm::PlaceOnScreen()
{
    if (property(Position).toString() != QLatin1String("poScreenCenter")) return;
    const QRect area = screen()->availableGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void TForm::FocusActiveControl()
{
    const QString name = property(ActiveControl).toString();
    if (name.isEmpty()) return;
    if (auto* control = findChild<QWidget*>(name); control && control->isEnabled() && control->isVisible())
        control->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous()) return;
    PlaceOnScreen();
    FocusActiveControl();
}

void TForm::DoCreate()
{
    if (OnCreate) Dispatch([this] { OnCreate(this); });
}

bool TForm::RunOnClose(TCloseAction& action) { return UserInput(OnClose, this, action); }

void TForm::Close()
{
    CallQt([this] { close(); });
}

void TForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (modalLoop_) {
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = caHide;
    if (!RunOnClose(action) || action == caNone) return;
    event->accept();
    // Closing the main form ends the program; the application frees the forms then.
    if (Application->MainForm() == this) Application->Terminate();
    else if (action == caFree) deleteLater();
}

int TForm::ShowModal()
{
    if (isVisible() || modalLoop_) throw EInvalidOperation("Cannot make a visible window modal");
    TModalScope modal;
    QEventLoop loop;
    modalLoop_ = &loop;
    modalResult_ = mrNone;
    setWindowModality(Qt::ApplicationModal);
    show();
    activateWindow();
    while (!Application->Terminated()) {
        loop.exec(QEventLoop::DialogExec);
        if (modalResult_ == mrNone) continue;
        TCloseAction action = caHide;
        if (RunOnClose(action) && action != caNone) break;
        modalResult_ = mrNone;
    }
    modalLoop_ = nullptr;
    hide();
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TForm::SetModalResult(int result)
{
    modalResult_ = result;
    if (modalLoop_ && result != mrNone) modalLoop_->quit();
}

TButton* TForm::DefaultButton() const
{
    for (TButton* button : findChildren<TButton*>())
        if (button->Default()) return button;
    return nullptr;
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    // No control has the focus (the focused one was disabled, or a box closed since): keys go nowhere.
    if (!focusWidget() || focusWidget() == this) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Enter reaches the form when the focused control has no use for it.
    if (enter && plain) {
        if (TButton* button = DefaultButton(); button && button->isEnabled() && button->isVisible()) {
            Dispatch([button] { button->Click(); });
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace vcl
