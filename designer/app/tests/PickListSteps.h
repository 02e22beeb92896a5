#pragma once
// What the window tests of the pick lists share: a built-in list, what a box
// lists and a file holds, and the user's steps in a box.

#include "Inicombo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Entries = std::vector<std::string>;

inline const Entries BaseClasses = {"TComponent", "TControl", "TGraphicControl", "TWinControl", "TCustomComboBox",
    "TCustomControl", "TButtonControl", "TScrollBar", "TScrollingWinControl", "TForm", "TCustomListBox", "TCustomEdit",
    "TComboBox"};

inline Entries Listed(TIniCombo* box)
{
    Entries entries;
    for (int i = 0; i < box->Items().Count(); ++i) entries.push_back(box->Items()[i].Str());
    return entries;
}

// The stored value of a list: every entry followed by the separator.
inline std::string Joined(const Entries& entries)
{
    std::string value;
    for (const std::string& entry : entries) value += entry + "|";
    return value;
}

// What the user does: click into a box and type over its text.
inline void TypeInto(QComboBox* box, const std::string& text)
{
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    // Qt Test spells out ASCII keys only; another character comes as the key's text alone.
    for (const QChar c : QString::fromStdString(text))
        if (c.unicode() < 0x80) QTest::keyClick(box, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline void LeaveByTab(QWidget* box)
{
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_FALSE(box->hasFocus()) << box->objectName().toStdString();
}
