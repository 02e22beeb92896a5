#pragma once
// What window tests share: the application object made as main() makes it, the layer's beeps
// counted, the bytes of a file by Qt's name for it, and Qt's texts spelled out in failure messages.

#include "Application.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

namespace torwick::testing {

// Over a command line that holds the program's name alone; one at a time.
std::unique_ptr<vcl::TApplication> MakeApplication();

// Counts the beeps of the layer's controls while it lives.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    BeepCounter(const BeepCounter&) = delete;
    BeepCounter& operator=(const BeepCounter&) = delete;
    int Count() const { return count_; }

private:
    int count_ = 0;
};

QByteArray FileBytes(const QString& path);

}  // namespace torwick::testing

QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QStringList& list, std::ostream* out);
QT_END_NAMESPACE
