#pragma once
// One application and one shown TestForm per test.

#include "Application.h"
#include "ModalDriver.h"
#include "TestApplication.h"
#include "TestForm.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class GuiLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        application_ = torwick::testing::MakeApplication();
        vcl::Application->SetTitle("Layer test");
        vcl::Application->CreateForm(form);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        guard_ = std::make_unique<vcl::testing::ModalDriver>(std::vector<vcl::testing::ModalDriver::Answer>{}, 3000);
        // The memo has no handlers: what a test does next starts from a quiet focus.
        form->Memo1->setFocus();
        form->Log.clear();
    }
    void TearDown() override
    {
        guard_.reset();
        application_.reset();
    }

    // The log lines of one handler.
    QStringList Ran(const QString& handler) const
    {
        QStringList lines;
        for (const QString& line : form->Log)
            if (line.startsWith(handler)) lines << line;
        return lines;
    }

    // Types text key by key, as a user does; also characters that have no key of their own.
    static void Type(QWidget* widget, const QString& text)
    {
        for (const QChar character : text) {
            if (character.unicode() < 0x80) {
                QTest::keyClicks(widget, QString(character));
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }

    TestForm* form = nullptr;

private:
    std::unique_ptr<vcl::TApplication> application_;
    std::unique_ptr<vcl::testing::ModalDriver> guard_;
};

// The list box's source: labels held by the test.
class Labels : public vcl::TListSource {
public:
    std::vector<std::string> labels;
    int Count() const override { return static_cast<int>(labels.size()); }
    vcl::ShortString LabelAt(int position) const override { return labels.at(static_cast<std::size_t>(position)); }
};
