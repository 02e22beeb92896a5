/*
 * Gives window tests their application object, a beep counter hooked into vcl::OnBeep, and
 * printers for Qt texts.
 */
#include "TestApplication.h"

#include "Windows1252Text.h"

#include <QFile>

namespace torwick::testing {

namespace {

// Qt keeps argc and argv for the application's whole life.
int argc = 1;
char name[] = "torwick_tests";
char* argv[] = {name, nullptr};

}  // namespace

std::unique_ptr<vcl::TApplication> MakeApplication() { return std::make_unique<vcl::TApplication>(argc, argv); }

BeepCounter::BeepCounter()
{
    // The hook holds this object's address, so the destructor has to clear it; it does not restore
    // an earlier hook.
    vcl::OnBeep = [this] { ++count_; };
}

BeepCounter::~BeepCounter() { vcl::OnBeep = nullptr; }

QByteArray FileBytes(const QString& path)
{
    return QByteArray::fromStdString(FileBytes(std::filesystem::path(QFile::encodeName(path).toStdString())));
}

}  // namespace torwick::testing

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must be in the namespace
// of Qt's types.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{ ";
    for (const QString& text : list) *out << '"' << text.toStdString() << "\" ";
    *out << "}";
}
QT_END_NAMESPACE
