#pragma once
// TIniCombo: the layer's combo box whose entry list survives from run to run
// under one key of an INI file. The stored layout sets Filename, Section and
// Item; once the layout is read, the box loads its list.

#include "ShortString.h"
#include "StdCtrls.h"

#include <QString>

#include <string_view>

// The INI file's name, handed to the INI services unchanged.
using TIniFileName = vcl::ShortString;

class TIniCombo : public vcl::TComboBox {
    Q_OBJECT
    Q_PROPERTY(QString Filename READ FilenameText WRITE SetFilenameText)
    Q_PROPERTY(QString Section READ SectionText WRITE SetSectionText)
    Q_PROPERTY(QString Item READ ItemText WRITE SetItemText)
public:
    explicit TIniCombo(QWidget* parent = nullptr);

    // Plain stored settings: setting one has no side effect.
    TIniFileName Filename;
    vcl::ShortString Section;
    vcl::ShortString Item;
    // Ends each entry in the stored value.
    char Separator;

    // The inherited step, then LoadItems when Filename is not empty.
    void Loaded() override;

    void LoadItems();
    void SaveItems();

    // The first entry that matches text as names match, or -1.
    int IndexOf(std::string_view text);

private:
    QString FilenameText() const;
    void SetFilenameText(const QString& text);
    QString SectionText() const;
    void SetSectionText(const QString& text);
    QString ItemText() const;
    void SetItemText(const QString& text);
};
