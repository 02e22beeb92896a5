#include "Accessibility.h"

#include "ExtCtrls.h"
#include "StdCtrls.h"

#include <QAccessibleWidget>

namespace vcl {

namespace {

// Its caption is what the panel shows; a status line reads it as its name.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(TPanel* panel) : QAccessibleWidget(panel), panel_(panel) {}

    QAccessible::Role role() const override
    {
        return panel_->StatusLine() ? QAccessible::StatusBar : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && panel_->StatusLine()) return panel_->property("Caption").toString();
        return QAccessibleWidget::text(kind);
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
    // Once in the list, and last, so that it comes before Qt's own.
    QAccessible::removeFactory(LayerInterface);
    QAccessible::installFactory(LayerInterface);
}

}  // namespace vcl
