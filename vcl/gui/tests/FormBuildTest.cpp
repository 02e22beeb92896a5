// How a form is built from its layout, read back through what Qt reports: the
// form's font on every control, places, the window flags of each border style,
// the place on the screen, labels, the handlers a layout may name, and what a
// panel draws.

#include "ExtCtrls.h"
#include "Fixture.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

// A form built as uic builds one from a layout: the form's settings first, then
// the client area and its controls, then the layer's steps.
class BuiltForm : public vcl::TForm {
public:
    using Settings = std::vector<std::pair<const char*, QVariant>>;

    // The order of the steps matters. The settings become properties of the form before any
    // control exists, the controls are made inside the client area, and ReadLayout comes last
    // because it works on what is already there. It throws std::logic_error for a layout it
    // refuses. The exception then leaves this constructor, and the finished TForm base is
    // destroyed along with the widgets it owns.
    explicit BuiltForm(const Settings& settings, const std::function<void(QWidget*)>& controls = {},
        const vcl::THandlers& handlers = {})
    {
        setObjectName("Built");
        // These two are defaults: the loop below runs later, so a setting of the same name
        // replaces them. A test that passes only FontHeight gets a client area of 200 by 100
        // layout units.
        setProperty("ClientWidth", 200);
        setProperty("ClientHeight", 100);
        for (const auto& [name, value] : settings) setProperty(name, value);
        // The form owns the client area, and through it every control placed on it. It becomes the
        // central widget before the callback runs, so a callback can reach the form through the
        // client's parentWidget().
        auto* client = new vcl::TClientArea(this);
        setCentralWidget(client);
        // Calling an empty std::function would throw std::bad_function_call, so a form without
        // controls skips this step.
        if (controls) controls(client);
        ReadLayout(handlers);
    }
};

// The place is given in layout units, just as a layout would hold it; nothing is scaled here. The
// parent owns the control, and the returned pointer is only for setting more properties before
// ReadLayout runs.
template <class Control> Control* Place(QWidget* parent, const char* name, QRect place)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(place);
    return control;
}

// One control of each kind, at layout places.
void EveryKind(QWidget* client)
{
    Place<vcl::TEdit>(client, "Edit", {8, 8, 120, 29});
    Place<vcl::TComboBox>(client, "Combo", {8, 40, 120, 28});
    Place<vcl::TMemo>(client, "Memo", {8, 72, 120, 40});
    Place<vcl::TButton>(client, "Button", {130, 8, 60, 30});
    Place<vcl::TLabel>(client, "Label", {130, 40, 60, 20})->setText("Label");
    Place<vcl::TPanel>(client, "Panel", {130, 64, 60, 30});
    // The radio button's parent is the group, not the client area, so its place counts from the
    // group's corner. The group covers the whole default client area and overlaps the other
    // controls, which does not disturb tests that read only fonts and geometry.
    auto* group = Place<vcl::TGroupBox>(client, "Group", {0, 0, 200, 100});
    Place<vcl::TRadioButton>(group, "Radio", {8, 20, 80, 17});
}

// A family of this machine other than the one the desktop gives by default.
QString AnotherInstalledFamily()
{
    // Takes the first family in Qt's list that is neither the default nor private to the system.
    // An empty string means there is none, and the caller must check for that before using the
    // result as a font name.
    const QString standard = QApplication::font().family();
    for (const QString& family : QFontDatabase::families())
        if (family != standard && !QFontDatabase::isPrivateFamily(family)) return family;
    return {};
}

}  // namespace

TEST_F(GuiLayer, EveryControlStartsWithTheFormsFontScaledFromItsLayout)
{
    const QString installed = AnotherInstalledFamily();
    // With a single family, a control that ignored the form's font would look the same as one that
    // followed it, so the test could prove nothing.
    if (installed.isEmpty()) GTEST_SKIP() << "this machine has one font family only";
    const QString standard = QApplication::font().family();
    struct Case {
        QString name;  // the layout's font name
        int height;
        bool bold;
        QString family;  // what the controls then use
    };
    for (const Case& c : std::vector<Case>{
             {installed, 20, false, installed},
             {installed, 13, true, installed},
             // A family this machine lacks keeps the desktop's own.
             {"No Such Family Anywhere", 16, true, standard},
         }) {
        SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.height));
        BuiltForm built({{"FontName", c.name}, {"FontHeight", c.height}, {"FontBold", c.bold}}, EveryKind);
        // The layout's height is in layout units and the font's size in screen pixels. On a screen
        // of 96 dpi the three heights 20, 13 and 16 become 16, 10 and 13 pixels.
        const int pixels = vcl::TForm::Scaled(c.height, built.ScreenDpi());
        const QList<QWidget*> controls = built.centralWidget()->findChildren<QWidget*>();
        // EveryKind places eight controls, the radio button inside the group included, since
        // findChildren searches all levels. Without this check an empty list would let the loop
        // pass with nothing compared.
        ASSERT_GE(controls.size(), 8);
        for (QWidget* control : controls) {
            // The search also returns widgets that Qt makes for itself inside a control, such as a
            // memo's viewport. Only the layer's own controls are held to the form's font.
            if (!dynamic_cast<vcl::TControl*>(control)) continue;
            SCOPED_TRACE(control->objectName().toStdString());
            EXPECT_EQ(control->font().family(), c.family);
            EXPECT_EQ(control->font().pixelSize(), pixels);
            EXPECT_EQ(control->font().bold(), c.bold);
        }
    }

    // A control with a font of its own keeps it, inside a form with another.
    BuiltForm built({{"FontName", standard}, {"FontHeight", 16}}, [&](QWidget* client) {
        // The panel differs from its form in family, height and weight, so a form font applied
        // over the panel's own would show in each of the three checks below.
        auto* panel = Place<vcl::TPanel>(client, "Status", {0, 80, 200, 20});
        panel->setProperty("FontName", installed);
        panel->setProperty("FontHeight", 15);
        panel->setProperty("FontBold", true);
    });
    const QFont own = built.findChild<QWidget*>("Status")->font();
    EXPECT_EQ(own.family(), installed);
    EXPECT_EQ(own.pixelSize(), vcl::TForm::Scaled(15, built.ScreenDpi()));
    EXPECT_TRUE(own.bold());
}

TEST_F(GuiLayer, ControlsArePlacedAndSizedInLayoutUnitsTheFormAroundTheClientArea)
{
    // The odd sizes make the rounding visible: at 96 dpi, 301 becomes 240.8 and so 241, while 203
    // becomes 162.4 and so 162.
    BuiltForm built({{"ClientWidth", 301}, {"ClientHeight", 203}}, EveryKind);
    const int dpi = built.ScreenDpi();
    // Each of the four numbers is scaled and rounded by itself; the width is not the difference of
    // two scaled edges. At 96 dpi the button's {130, 8, 60, 30} becomes {104, 6, 48, 24}.
    const auto scaled = [dpi](QRect r) {
        return QRect(vcl::TForm::Scaled(r.x(), dpi), vcl::TForm::Scaled(r.y(), dpi), vcl::TForm::Scaled(r.width(), dpi),
            vcl::TForm::Scaled(r.height(), dpi));
    };
    EXPECT_EQ(built.centralWidget()->size(), QSize(vcl::TForm::Scaled(301, dpi), vcl::TForm::Scaled(203, dpi)));
    for (const auto& [name, place] : std::vector<std::pair<const char*, QRect>>{
             {"Edit", {8, 8, 120, 29}}, {"Combo", {8, 40, 120, 28}}, {"Memo", {8, 72, 120, 40}},
             {"Button", {130, 8, 60, 30}}, {"Panel", {130, 64, 60, 30}},
             {"Radio", {8, 20, 80, 17}},  // inside the group box, relative to it
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(built.findChild<QWidget*>(name)->geometry(), scaled(place));
    }
    // With this constraint the window's layout holds the minimum and maximum size at its size
    // hint. That is why the two checks after show() expect both limits to equal the actual size.
    EXPECT_EQ(built.layout()->sizeConstraint(), QLayout::SetFixedSize);
    built.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&built));
    EXPECT_EQ(built.size(), built.minimumSize());
    EXPECT_EQ(built.size(), built.maximumSize());
}

TEST_F(GuiLayer, EachBorderStyleGivesItsWindowFlags)
{
    // Qt gives every window with a close button its system menu.
    const Qt::WindowFlags common =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    // Only the single style has a minimize button. The dialog row needs no separate Qt::Window,
    // because the value of Qt::Dialog already contains that bit.
    const Qt::WindowFlags single = common | Qt::Window | Qt::WindowMinimizeButtonHint;
    struct Case {
        const char* style;
        Qt::WindowFlags flags;
        Qt::WindowType type;
    };
    for (const Case& c : std::vector<Case>{
             {"bsSingle", single, Qt::Window},
             {"bsDialog", common | Qt::Dialog, Qt::Dialog},
             {"", single, Qt::Window},
         }) {
        SCOPED_TRACE(c.style);
        BuiltForm::Settings settings;
        // The row with the empty style leaves the property unset instead of setting it to an empty
        // string. It therefore tests the default, which must give the same flags as bsSingle.
        if (*c.style) settings.emplace_back("BorderStyle", QString::fromLatin1(c.style));
        BuiltForm built(settings);
        // The whole set of flags is compared, so a hint too many fails as surely as one that is
        // missing.
        EXPECT_EQ(built.windowFlags(), c.flags);
        EXPECT_EQ(built.windowType(), c.type);
        // Fixed-size, whichever the style: no maximize button.
        EXPECT_FALSE(built.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    }
}

TEST_F(GuiLayer, AFormCentredOnTheScreenIsCentredEachTimeItIsShownOthersStayWhereTheyAre)
{
    for (const char* position : {"poScreenCenter", "poDefault"}) {
        SCOPED_TRACE(position);
        BuiltForm built({{"Position", QString::fromLatin1(position)}, {"ClientWidth", 160}, {"ClientHeight", 90}});
        const QPoint placed(3, 5);
        // The form is moved away before each of the two rounds. Centring done only at the first
        // show would leave the second round at (3, 5) and fail.
        for (int shown = 0; shown < 2; ++shown) {
            built.move(placed);
            built.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&built));
            const QRect area = built.screen()->availableGeometry();
            const QRect frame = built.frameGeometry();
            // The conversion to std::string compares the characters; == between two const char
            // pointers would compare addresses.
            if (std::string(position) == "poScreenCenter") {
                // QRect::center() rounds down to whole pixels, so a well-centred frame can be one
                // off. A frame 128 wide in an area 801 wide starts at (801 - 128) / 2 = 336 and
                // has its centre at 399, while the area's centre is 400.
                EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << frame.x();
                EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << frame.y();
            } else {
                EXPECT_EQ(built.pos(), placed);
            }
            built.hide();
        }
    }
}

TEST_F(GuiLayer, ALabelShowsItsCaptionAsPlainTextAndOnlyASingleLineOneGrows)
{
    const QString markup = QStringLiteral("<b>Bold</b> &amp; <i>more</i> than fits");
    struct Case {
        const char* what;
        bool wordWrap;
        int margin;  // around the text, and again inside the label's frame
        bool widened;
    };
    for (const Case& c : std::vector<Case>{
             {"single line", false, 0, true},
             {"single line with margins", false, 5, true},
             {"word-wrapping", true, 0, false},
         }) {
        SCOPED_TRACE(c.what);
        BuiltForm built({{"FontHeight", 16}}, [&](QWidget* client) {
            auto* label = Place<vcl::TLabel>(client, "Label", {4, 6, 30, 20});
            label->setText(markup);
            label->setWordWrap(c.wordWrap);
            label->setMargin(c.margin);
            label->setContentsMargins(c.margin, 0, c.margin, 0);
        });
        auto* label = built.findChild<vcl::TLabel*>("Label");
        const QRect placed = label->geometry();
        built.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&built));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), markup);
        EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(label->geometry().topLeft(), placed.topLeft());
        EXPECT_EQ(label->height(), placed.height());
        if (c.widened) {
            // The markup's own characters are shown, so the label makes room for all of them.
            EXPECT_EQ(label->width(), label->fontMetrics().horizontalAdvance(markup) + 4 * c.margin);
        } else {
            EXPECT_EQ(label->width(), placed.width());
        }
    }
}

TEST_F(GuiLayer, ALayoutNamingWhatTheFormDoesNotOfferIsRefused)
{
    // There is one handler of each of three kinds. A name alone is not enough to bind: the
    // handler's type must also be the one the event takes, which is what the rows pairing a known
    // event with the wrong kind check.
    const vcl::THandlers handlers = {
        {"Notify", vcl::TNotifyEvent([](vcl::TObject*) {})},
        {"Key", vcl::TKeyEvent([](vcl::TObject*, vcl::Word&, vcl::TShiftState) {})},
        {"Close", vcl::TCloseEvent([](vcl::TObject*, vcl::TCloseAction&) {})},
    };
    struct Case {
        const char* event;
        const char* handler;
        bool onTheForm;
        const char* refusal;  // "" where the layout is taken
    };
    for (const Case& c : std::vector<Case>{
             {"OnChange", "Notify", false, ""},
             {"OnKeyDown", "Key", false, ""},
             {"OnExit", "Notify", false, ""},
             {"OnCreate", "Notify", true, ""},
             {"OnClose", "Close", true, ""},
             {"OnChange", "Missing", false, "Edit.OnChange = Missing: the form has no such handler"},
             {"OnClick", "Notify", false, "Edit.OnClick = Notify: no such event of that kind"},
             {"OnBlink", "Notify", false, "Edit.OnBlink = Notify: no such event of that kind"},
             {"OnKeyDown", "Notify", false, "Edit.OnKeyDown = Notify: no such event of that kind"},
             {"OnChange", "Key", false, "Edit.OnChange = Key: no such event of that kind"},
             {"OnChange", "Close", false, "Edit.OnChange = Close: no such event of that kind"},
             {"OnClose", "Notify", true, "Built.OnClose = Notify: no such event of that kind"},
             {"OnCreate", "Close", true, "Built.OnCreate = Close: no such event of that kind"},
             {"OnResize", "Notify", true, "Built.OnResize = Notify: no such event of that kind"},
         }) {
        SCOPED_TRACE(std::string(c.event) + " = " + c.handler);
        std::string refusal;
        try {
            // The form lives only inside the try block, so a layout that is taken leaves refusal
            // empty and matches the "" of its row. An event of the form goes in as a setting; an
            // event of the edit is set as a property in the callback, before ReadLayout looks at
            // it.
            BuiltForm built(
                c.onTheForm ? BuiltForm::Settings{{c.event, QString::fromLatin1(c.handler)}} : BuiltForm::Settings{},
                [&](QWidget* client) {
                    auto* edit = Place<vcl::TEdit>(client, "Edit", {8, 8, 100, 29});
                    if (!c.onTheForm) edit->setProperty(c.event, QString::fromLatin1(c.handler));
                },
                handlers);
        } catch (const std::logic_error& error) {
            refusal = error.what();
        }
        EXPECT_EQ(refusal, c.refusal);
    }

    // A layout without the client area is refused too.
    struct NoClientArea : vcl::TForm {
        // The central widget here is a plain QWidget, not a TClientArea. Having some central
        // widget is thus not enough for ReadLayout; it goes by the widget's type.
        NoClientArea()
        {
            setObjectName("Bare");
            setCentralWidget(new QWidget(this));
            ReadLayout({});
        }
    };
    try {
        NoClientArea bare;
        // Reached only if the constructor returns. Without it, a layout wrongly taken would pass
        // unnoticed, since nothing would be thrown and the check in the catch block would not run.
        ADD_FAILURE() << "taken";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Bare: the layout has no client area");
    }
}

TEST_F(GuiLayer, TheHandlersALayoutNamesAreTheOnesThatRun)
{
    QStringList ran;
    // Each handler refers to ran and keeps a copy of the name pointer, which is a string literal
    // in each use. The list is declared before the form, so it outlives the handlers bound there.
    const auto logged = [&ran](const char* name) {
        return vcl::TNotifyEvent([&ran, name](vcl::TObject* sender) { ran << name + sender->objectName(); });
    };
    BuiltForm built({{"OnCreate", "Created"}},
        [](QWidget* client) {
            Place<vcl::TEdit>(client, "First", {8, 8, 100, 29})->setProperty("OnChange", "FirstChange");
            Place<vcl::TEdit>(client, "Second", {8, 40, 100, 29})->setProperty("OnChange", "SecondChange");
            Place<vcl::TButton>(client, "Press", {8, 72, 60, 30})->setProperty("OnClick", "Pressed");
        },
        {{"Created", logged("Created ")}, {"FirstChange", logged("FirstChange ")},
            {"SecondChange", logged("SecondChange ")}, {"Pressed", logged("Pressed ")}});
    // OnCreate runs at this call and not while the form is being built: a run in the constructor
    // as well would put "Created Built" in the list twice.
    built.DoCreate();
    // The second edit is changed before the first, so the list shows the order of the changes, not
    // of the layout. A handler bound to the wrong edit would show a name that does not fit its
    // sender.
    built.findChild<vcl::TEdit*>("Second")->SetText("x");
    built.findChild<vcl::TEdit*>("First")->SetText("y");
    built.findChild<vcl::TButton*>("Press")->Click();
    EXPECT_EQ(ran, QStringList({"Created Built", "SecondChange Second", "FirstChange First", "Pressed Press"}));
}

// Read with the layout: a control's short hint is its tooltip where it or its container shows
// hints, its long hint is what assistive technology reads as its description (else the tooltip).
TEST_F(GuiLayer, AControlsHintIsItsTooltipWhereHintsShowAndItsDescription)
{
    BuiltForm built({}, [](QWidget* client) {
        auto* shown = Place<vcl::TGroupBox>(client, "Shown", {0, 0, 100, 100});
        shown->setProperty("ShowHint", true);
        Place<vcl::TButton>(shown, "Add", {8, 20, 60, 30})->setProperty("Hint", "Add|Adds the property to the list");
        Place<vcl::TButton>(shown, "Save", {8, 60, 60, 30})->setProperty("Hint", "Save|");
        Place<vcl::TEdit>(client, "Name", {110, 8, 80, 29})->setProperty("Hint", QString::fromUtf8("Größe Ω"));
        auto* own = Place<vcl::TEdit>(client, "Own", {110, 40, 80, 29});
        own->setProperty("Hint", "Own|Shows its own");
        own->setProperty("ShowHint", true);
        Place<vcl::TEdit>(client, "None", {110, 72, 80, 29});
    });
    struct Case {
        const char* control;
        QString tooltip;
        QString description;
    };
    for (const Case& c : std::vector<Case>{
             {"Add", "Add", "Adds the property to the list"},
             {"Save", "Save", "Save"},
             {"Name", "", QString::fromUtf8("Größe Ω")},
             {"Own", "Own", "Shows its own"},
             {"None", "", ""},
         }) {
        SCOPED_TRACE(c.control);
        auto* control = built.findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->toolTip(), c.tooltip);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description), c.description);
    }
}

// A highlighted menu item shows its long hint, and none shows once its menu has closed.
TEST_F(GuiLayer, AHighlightedMenuItemShowsItsLongHint)
{
    QMenu* menu = nullptr;
    QAction* save = nullptr;
    QAction* quit = nullptr;
    BuiltForm built({}, [&](QWidget* client) {
        // The client area is already the form's central widget when this callback runs, so its
        // parent is the form itself and the menu lands in the form's own menu bar.
        auto* window = static_cast<QMainWindow*>(client->parentWidget());
        menu = window->menuBar()->addMenu(QStringLiteral("&File"));
        save = menu->addAction(QStringLiteral("&Save"));
        save->setProperty("Hint", QStringLiteral("Save|Save the unit"));
        quit = menu->addAction(QStringLiteral("&Quit"));
        quit->setProperty("Hint", QStringLiteral("Leave the program"));
    });
    built.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&built));
    // Activating the entry in the menu bar opens its menu, and the items are highlighted only once
    // that menu is on the screen. The save item then gives the part of its hint after the bar; the
    // quit item has no bar, so its whole hint counts.
    built.menuBar()->setActiveAction(menu->menuAction());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(save);
    EXPECT_EQ(vcl::Application->Hint(), "Save the unit");
    menu->setActiveAction(quit);
    EXPECT_EQ(vcl::Application->Hint(), "Leave the program");
    menu->hide();
    EXPECT_EQ(vcl::Application->Hint(), "");
}

namespace {

// The columns of a picture that hold something other than its middle's background.
std::pair<int, int> InkColumns(const QImage& image, QColor background)
{
    // Only the middle half of the rows is searched, which leaves out the bevel's top and bottom
    // lines. For a picture 22 rows high these are rows 5 to 15. One differing pixel is enough for
    // a column to count, and without any the result is {-1, -1}.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y)
            if (image.pixelColor(x, y) != background) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// The rows of a picture inside its bevel that hold something other than the background.
std::pair<int, int> InkRows(const QImage& image, QColor background, int bevel)
{
    // The bevel is left out on all four sides, as its side lines would otherwise mark every row.
    // {-1, -1} means that nothing was drawn inside, so a caller has to rule that out before taking
    // the difference of the two.
    int first = -1, last = -1;
    for (int y = bevel; y < image.height() - bevel; ++y)
        for (int x = bevel; x < image.width() - bevel; ++x)
            if (image.pixelColor(x, y) != background) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

}  // namespace

TEST_F(GuiLayer, APanelDrawsItsBevelAndItsCaptionWhereItsAlignmentSays)
{
    BuiltForm built({{"FontHeight", 16}}, [](QWidget* client) {
        auto* panel = Place<vcl::TPanel>(client, "Panel", {0, 40, 200, 28});
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(1);
    });
    auto* panel = built.findChild<vcl::TPanel*>("Panel");
    built.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&built));

    // The panel has no caption yet, so the pixel in its middle is pure background. Later pictures
    // are compared with this colour.
    const QImage blank = panel->grab().toImage();
    const QColor background = blank.pixelColor(blank.width() / 2, blank.height() / 2);
    // The bevel: its edge is drawn, the inside is plain.
    EXPECT_NE(blank.pixelColor(0, blank.height() / 2), background);
    EXPECT_EQ(InkColumns(blank, background), std::make_pair(0, blank.width() - 1));

    // Each caption is drawn as soon as it is set.
    int paints = 0;
    // Counts the panel's paint events without taking them: returning false lets each one go on to
    // the panel, which still draws itself.
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& counted) : count(counted) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } counter(paints);
    // The filter goes in before the caption is set, so the repaint that follows cannot be missed.
    // No picture is grabbed until it is removed, because grab() paints the panel too and would
    // count as a repaint.
    panel->installEventFilter(&counter);
    panel->SetCaption("Status");
    EXPECT_EQ(panel->Caption(), "Status");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints > 0; }, 3000));
    panel->removeEventFilter(&counter);

    // The caption keeps clear of the frame by half an average character. With a frame of 1 and an
    // average width of 7 this gives 1 + 3 = 4, as the halving is in whole numbers.
    const int margin = panel->frameWidth() + panel->fontMetrics().averageCharWidth() / 2;
    const int textWidth = panel->fontMetrics().horizontalAdvance("Status");
    struct Case {
        Qt::Alignment alignment;
        int from, to;  // where the caption's ink may lie
    };
    const int inner = panel->width() - panel->frameWidth();
    for (const Case& c : std::vector<Case>{
             {Qt::AlignLeft | Qt::AlignVCenter, margin, margin + textWidth},
             {Qt::AlignRight | Qt::AlignVCenter, panel->width() - margin - textWidth, panel->width() - margin},
             {Qt::AlignCenter, (panel->width() - textWidth) / 2 - 1, (panel->width() + textWidth) / 2 + 1},
         }) {
        SCOPED_TRACE(c.alignment.toInt());
        panel->SetAlignment(c.alignment);
        EXPECT_EQ(panel->Alignment(), c.alignment);
        // The picture is a copy that may be changed. Unless the bevel's side columns are painted
        // over, InkColumns would answer with the panel's two edges whatever the caption does. With
        // a frame of 1, inner is already the last column, so inner + 1 falls outside and is
        // skipped.
        QImage image = panel->grab().toImage();
        // Leave out the bevel's columns.
        for (int y = 0; y < image.height(); ++y)
            for (const int x : {0, 1, inner, inner + 1})
                if (x < image.width()) image.setPixelColor(x, y, background);
        const auto [first, last] = InkColumns(image, background);
        // Two pixels either way for the glyphs' own bearings and smoothing.
        EXPECT_GE(first, c.from - 2);
        EXPECT_LE(last, c.to + 2);
        EXPECT_GT(last, first);

        // Exactly where the caption drawn inside the panel's margins would be.
        QImage reference(image.size(), image.format());
        // The reference has the same size, format, background and font as the grabbed picture, so
        // InkColumns measures both alike and the two results can be compared without any
        // tolerance.
        reference.fill(background);
        {
            QPainter painter(&reference);
            painter.setFont(panel->font());
            painter.drawText(panel->contentsRect().adjusted(margin, 0, -margin, 0),
                static_cast<int>(c.alignment | Qt::TextSingleLine), QStringLiteral("Status"));
        }
        EXPECT_EQ(InkColumns(image, background), InkColumns(reference, background));
    }

    // A caption wider than the panel stays on its one line, cut off at the edge.
    panel->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    panel->SetCaption("A caption with words enough to fill more than one line of this panel");
    const QImage cut = panel->grab().toImage();
    const auto [top, bottom] = InkRows(cut, background, panel->frameWidth());
    // This check must stand beside the next one: if nothing were drawn, InkRows would give {-1,
    // -1}, and a difference of 0 would pass as a single line.
    EXPECT_GE(top, 0);
    EXPECT_LT(bottom - top, panel->fontMetrics().height());
}
