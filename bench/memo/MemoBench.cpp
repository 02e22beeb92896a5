// One key typed into the Comment memo of the real window, and the window drawn again, by what
// the memo holds: a short comment, one unbroken pasted line of some length, or as many
// characters as words in one paragraph or in lines of 60; and the paste of a long line itself.
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/memo/torwick_memo_bench
#include "Application.h"
#include "Sdimain.h"
#include "Startup.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

enum Shape { Unbroken, Words, Lines };

QString Comment(int length, Shape shape)
{
    if (length == 0) return QStringLiteral("Blinking label");
    QString text;
    text.reserve(length);
    while (text.size() < length)
        if (shape == Words && text.size() % 8 == 7) text.append(u' ');
        else if (shape == Lines && text.size() % 61 == 60) text.append(u'\n');
        else text.append(u'x');
    return text;
}

// Pasted through the clipboard, as the user brings a long text in.
void Paste(const QString& text)
{
    QApplication::clipboard()->setText(text);
    QTest::keyClick(MainForm->CComment, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
}

void BM_KeyInComment(benchmark::State& state)
{
    vcl::TMemo& memo = *MainForm->CComment;
    memo.SetText("");
    memo.setFocus();
    Paste(Comment(static_cast<int>(state.range(0)), static_cast<Shape>(state.range(1))));
    state.counters["held"] = static_cast<double>(memo.toPlainText().size());
    for (auto _ : state) {
        // A key and its undoing, so that every round starts from the same text; each drawn.
        QTest::keyClick(&memo, Qt::Key_A);
        QCoreApplication::processEvents();
        QTest::keyClick(&memo, Qt::Key_Backspace);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(2 * state.iterations());
}

void BM_PasteIntoComment(benchmark::State& state)
{
    vcl::TMemo& memo = *MainForm->CComment;
    memo.setFocus();
    const QString line = Comment(static_cast<int>(state.range(0)), Unbroken);
    for (auto _ : state) {
        state.PauseTiming();
        memo.SetText("");
        QCoreApplication::processEvents();
        state.ResumeTiming();
        Paste(line);
    }
    state.counters["held"] = static_cast<double>(memo.toPlainText().size());
}

constexpr int Full = vcl::TMemo::MaxLength;

// A length of 0: a short comment.
BENCHMARK(BM_KeyInComment)
    ->ArgNames({"length", "shape"})
    ->Args({0, Unbroken})
    ->Args({2000, Unbroken})
    ->Args({20000, Unbroken})
    ->Args({Full, Unbroken})
    ->Args({70000, Unbroken})
    ->Args({Full, Words})
    ->Args({Full, Lines})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteIntoComment)->Arg(Full)->Arg(70000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    vcl::TApplication application(argc, argv);
    StartDesigner();
    MainForm->show();
    if (!QTest::qWaitForWindowExposed(MainForm)) {
        std::fprintf(stderr, "torwick_memo_bench: the main window was never shown\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
