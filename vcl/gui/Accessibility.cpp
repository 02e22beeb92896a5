#include "Accessibility.h"

#include "ExtCtrls.h"
#include "StdCtrls.h"

#include <QAccessibleWidget>

namespace vcl {

namespace {

// A status line reads as one; its name is its caption, set as the caption changes.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(TPanel* panel) : QAccessibleWidget(panel), panel_(panel) {}

    QAccessible::Role role() const override
    {
        return panel_->StatusLine() ? QAccessible::StatusBar : QAccessibleWidget::role();
    }

private:
    TPanel* panel_;
};

// Qt on Linux reads a combo box's text as its name and leaves the name to a
// label that focuses it; ours have no such label, so the name is the layout's.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(TComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox), box_(box) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value) return box_->currentText();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = box_->isEditable();
        return state;
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction()) box_->showPopup();
    }

private:
    TComboBox* box_;
};

QAccessibleInterface* LayerInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("vcl::TPanel")) return new PanelAccessible(static_cast<TPanel*>(object));
    if (className == QLatin1String("vcl::TComboBox")) return new ComboBoxAccessible(static_cast<TComboBox*>(object));
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces()
{
    // Installed after Qt's own, so that it is asked first.
    QAccessible::installFactory(LayerInterface);
}

}  // namespace vcl
