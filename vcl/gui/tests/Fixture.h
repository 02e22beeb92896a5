#pragma once
// One application and one shown TestForm per test.

#include "Application.h"
#include "ModalDriver.h"
#include "TestForm.h"

#include <QTest>

#include <ostream>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class GuiLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        application_ = std::make_unique<vcl::TApplication>(argc_, argv_);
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
    static inline int argc_ = 1;
    static inline char name_[] = "vcl_gui_tests";
    static inline char* argv_[] = {name_, nullptr};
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

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ ";
    for (const QString& text : list) *out << '"' << text.toStdString() << "\" ";
    *out << "}";
}
QT_END_NAMESPACE
