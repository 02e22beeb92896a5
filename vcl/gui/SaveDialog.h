#pragma once
// Stands in for the platform's save-file dialog: a modal dialog that asks for the name of a file to
// write, over Qt's own (non-native) file dialog, so it behaves alike on every desktop.

#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace vcl {

class TSaveDialog : public QObject {
    Q_OBJECT
    // Platform syntax: description|patterns pairs, "Pascal Source (*.PAS)|*.PAS|All files (*.*)|*.*";
    // patterns within a pair are separated by ";". The first pair is in force when the dialog opens.
    Q_PROPERTY(QString Filter READ FilterText WRITE SetFilterText)
    // Settable from text too: setProperty("Options", "ofOverwritePrompt|ofPathMustExist").
    Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)

public:
    enum TOption {
        ofOverwritePrompt = 0x1,   // ask before returning an existing file
        ofHideReadOnly = 0x2,      // no read-only check box; this dialog never shows one
        ofPathMustExist = 0x4,     // refuse a name whose directory does not exist
        ofNoReadOnlyReturn = 0x8,  // refuse an existing file that cannot be written
    };
    Q_DECLARE_FLAGS(TOptions, TOption)
    Q_FLAG(TOptions)

    explicit TSaveDialog(QObject* parent = nullptr);
    ~TSaveDialog() override;

    // The full path after a confirmed Execute, in the file system's encoding, as the file is
    // opened with it; offered again by the next Execute.
    const std::string& FileName() const { return fileName_; }
    TOptions Options() const { return options_; }
    void SetOptions(TOptions options) { options_ = options; }

    // Modal over the active window, in a modal scope of its own. True only when the user
    // confirmed a file; FileName then holds its full path, the name exactly as typed or picked.
    // Cancel leaves FileName alone.
    bool Execute();

    // What each Execute's dialog shows alike, kept from one to the next.
    struct KeptLook;

private:
    QString FilterText() const;
    void SetFilterText(const QString& filter);

    std::string filter_;
    std::string fileName_;
    TOptions options_;
    std::unique_ptr<KeptLook> look_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TSaveDialog::TOptions)

}  // namespace vcl
