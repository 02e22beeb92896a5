#include "SaveDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>

#include <unistd.h>

namespace vcl {

namespace {

// The dialog's own questions and refusals; %1 is the file or folder concerned.
namespace Texts {
constexpr char ReplaceQuestion[] = "%1 already exists.\nDo you want to replace it?";
constexpr char FolderMissing[] = "The folder %1 does not exist.\nChoose an existing folder.";
constexpr char FileReadOnly[] = "%1 is read-only.\nChoose another name.";
}  // namespace Texts

// One choice of the filter: what the list of file types shows, and the patterns it lets through.
struct FilterChoice {
    QString description;
    QStringList patterns;
};

QList<FilterChoice> ParseFilter(const QString& filter)
{
    QList<FilterChoice> choices;
    const QStringList parts = filter.split(u'|');
    // A description left without its patterns is no choice.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        FilterChoice choice{parts[i], {}};
        for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts))
            choice.patterns.append(pattern.trimmed());
        choices.append(choice);
    }
    return choices;
}

// A pattern the platform's way: "*" and "?" are the only wildcards and letter case never counts.
QRegularExpression PatternExpression(const QString& pattern)
{
    QString expression;
    for (const QChar c : pattern) {
        if (c == u'*') expression += QStringLiteral(".*");
        else if (c == u'?') expression += u'.';
        else expression += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression(
        QRegularExpression::anchoredPattern(expression), QRegularExpression::CaseInsensitiveOption);
}

// Lists the files that the chosen patterns let through, and every directory. Qt's own name
// filters tell letter case apart on Linux and want a dot for "*.*"; these do neither.
class PatternFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetPatterns(const QStringList& patterns)
    {
        expressions_.clear();
        for (const QString& pattern : patterns) {
            expressions_.append(PatternExpression(pattern));
            // "NAME.*" also takes NAME without an extension, so "*.*" takes every file.
            if (pattern.endsWith(QStringLiteral(".*"))) expressions_.append(PatternExpression(pattern.chopped(2)));
        }
        matchesAll_ = patterns.isEmpty();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex entry = files->index(sourceRow, 0, sourceParent);
        if (matchesAll_ || files->isDir(entry)) return true;
        const QString name = files->fileName(entry);
        for (const QRegularExpression& expression : expressions_) {
            if (expression.match(name).hasMatch()) return true;
        }
        return false;
    }

private:
    QList<QRegularExpression> expressions_;
    bool matchesAll_ = true;
};

// A file with no write bit for anyone carries the platform's read-only mark; the superuser could
// still write it, so the mark counts on its own, besides what access() says for this user.
bool IsReadOnly(const QFileInfo& file)
{
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const bool marked = (file.permissions() & anyWrite) == QFile::Permissions();
    return marked || ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0;
}

// Qt's file dialog with the platform's filter meaning and the checks of the options, made when
// the user confirms a name.
class FileSaveDialog : public QFileDialog {
public:
    FileSaveDialog(QWidget* parent, TSaveDialog::TOptions options) : QFileDialog(parent), options_(options)
    {
        // Qt's own widgets rather than the desktop's dialog: the checks below need accept().
        setOption(DontUseNativeDialog);
        setAcceptMode(AcceptSave);
        setFileMode(AnyFile);
        // The replace question is ours, asked after the refusals, as the options order it.
        setOption(DontConfirmOverwrite);
        // A name typed without an extension is returned without one.
        setDefaultSuffix(QString());
        patternFilter_ = new PatternFilter(this);
        setProxyModel(patternFilter_);
        // The platform's dialog completes nothing: no pop-up of names while typing.
        NameEdit()->setCompleter(nullptr);
    }

    void ShowFilterChoices(const QList<FilterChoice>& choices)
    {
        if (choices.isEmpty()) return;
        QStringList descriptions;
        for (const FilterChoice& choice : choices) descriptions.append(choice.description);
        setNameFilters(descriptions);
        QComboBox* fileTypes = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // Qt's handler of a pick would rewrite the extension of the typed name to the pattern's
        // ("x.pas" becomes "x.*"); the platform leaves the name alone, so the pick is ours alone.
        disconnect(fileTypes, SIGNAL(activated(int)), this, SLOT(_q_useNameFilter(int)));
        connect(
            fileTypes, &QComboBox::activated, this, [this, choices](int index) { UseChoice(choices.value(index)); });
        UseChoice(choices.first());
    }

    // The directory and name of the last confirmed path, else the current directory with no name.
    void Offer(const QString& lastPath)
    {
        const QFileInfo last(lastPath);
        // Set even when there is no last path: Qt would reopen a directory kept from an earlier run.
        const bool hasDirectory = !lastPath.isEmpty() && last.absoluteDir().exists();
        setDirectory(hasDirectory ? last.absolutePath() : QDir::currentPath());
        if (!lastPath.isEmpty()) selectFile(last.fileName());
    }

    QString ChosenPath() const
    {
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : QDir::cleanPath(files.first());
    }

    void accept() override
    {
        const QString path = ChosenPath();
        const QFileInfo target(path);
        // No name, a directory or "..": Qt ignores the press or goes there.
        if (path.isEmpty() || target.isDir()) {
            QFileDialog::accept();
            return;
        }
        if (options_.testFlag(TSaveDialog::ofPathMustExist) && !QFileInfo(target.absolutePath()).isDir()) {
            Refuse(QString::fromLatin1(Texts::FolderMissing).arg(target.absolutePath()));
            return;
        }
        if (target.exists()) {
            if (options_.testFlag(TSaveDialog::ofNoReadOnlyReturn) && IsReadOnly(target)) {
                Refuse(QString::fromLatin1(Texts::FileReadOnly).arg(target.fileName()));
                return;
            }
            if (options_.testFlag(TSaveDialog::ofOverwritePrompt) && !ConfirmReplace(target.fileName())) return;
        }
        QFileDialog::accept();
    }

private:
    QLineEdit* NameEdit() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    void UseChoice(const FilterChoice& choice)
    {
        patternFilter_->SetPatterns(choice.patterns);
        // The patterns above decide; Qt's own name filters (set from the description) let all through.
        static_cast<QFileSystemModel*>(patternFilter_->sourceModel())->setNameFilters({});
    }

    void Refuse(const QString& message) { QMessageBox::warning(this, windowTitle(), message); }

    bool ConfirmReplace(const QString& name)
    {
        QMessageBox question(QMessageBox::Warning, windowTitle(), QString::fromLatin1(Texts::ReplaceQuestion).arg(name),
            QMessageBox::Yes | QMessageBox::No, this);
        // A stray Enter keeps the old file.
        question.setDefaultButton(QMessageBox::No);
        return question.exec() == QMessageBox::Yes;
    }

    TSaveDialog::TOptions options_;
    PatternFilter* patternFilter_ = nullptr;
};

}  // namespace

TSaveDialog::TSaveDialog(QObject* parent) : QObject(parent) {}

bool TSaveDialog::Execute(QWidget* parent)
{
    FileSaveDialog dialog(parent, options_);
    dialog.ShowFilterChoices(ParseFilter(filter_));
    dialog.Offer(fileName_);
    if (dialog.exec() != QDialog::Accepted) return false;
    fileName_ = dialog.ChosenPath();
    return true;
}

}  // namespace vcl
