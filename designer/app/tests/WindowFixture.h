#pragma once
// The designer started as main() starts it, over a configuration directory of
// its own, with a guard that fails a test on a modal box nobody answers.

#include "About.h"
#include "Application.h"
#include "ModalDriver.h"
#include "ScratchConfiguration.h"
#include "Sdimain.h"
#include "Startup.h"
#include "TestApplication.h"

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// One run of the designer; Start may follow Stop to start it over.
class RunningDesigner {
public:
    ~RunningDesigner() { Stop(); }

    void Start()
    {
        application_ = torwick::testing::MakeApplication();
        StartDesigner();
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm));
        guard_ = std::make_unique<vcl::testing::ModalDriver>(std::vector<vcl::testing::ModalDriver::Answer>{}, 3000);
    }
    void Stop()
    {
        guard_.reset();
        application_.reset();
        MainForm = nullptr;
        AboutBox = nullptr;
    }

private:
    std::unique_ptr<vcl::TApplication> application_;
    std::unique_ptr<vcl::testing::ModalDriver> guard_;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { designer_.Start(); }
    void TearDown() override { designer_.Stop(); }

    QString ConfigurationDirectory() const { return QString::fromStdString(configuration_.Config().string()); }

private:
    torwick::testing::ScratchConfiguration configuration_;
    RunningDesigner designer_;
};

// The labels PBox shows, top to bottom.
inline std::vector<std::string> ListedLabels()
{
    std::vector<std::string> labels;
    const QAbstractItemModel* model = MainForm->PBox->model();
    for (int row = 0; row < model->rowCount(); ++row)
        labels.push_back(model->index(row, 0).data().toString().toStdString());
    return labels;
}

// The name of the control that has the focus; "no control" when none has.
inline std::string FocusedName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : "no control";
}

// A click on the entry at position in PBox.
inline void ClickListedEntry(int position)
{
    vcl::TListBox* box = MainForm->PBox;
    const QRect place = box->visualRect(box->model()->index(position, 0));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, place.center());
}

// A label shown grows to the width its caption needs in the screen's font; nothing narrower.
inline int ShownLabelWidth(const QLabel& label, int layoutWidth)
{
    if (label.wordWrap()) return layoutWidth;
    const QMargins margins = label.contentsMargins();
    return std::max(layoutWidth,
        label.fontMetrics().horizontalAdvance(label.text()) + margins.left() + margins.right() + 2 * label.margin());
}

// Saves through the real dialog into a fresh directory; the unit written.
inline QByteArray SaveThroughTheDialog()
{
    QTemporaryDir target;
    const QString path = target.filePath("UNIT1.PAS");
    vcl::testing::ModalDriver driver({[path](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        ASSERT_NE(dialog, nullptr) << box->metaObject()->className();
        vcl::testing::ModalDriver::TypeFileName(path)(dialog);
    }});
    QTest::mouseClick(MainForm->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(driver.AllAnswered());
    return torwick::testing::FileBytes(path);
}
