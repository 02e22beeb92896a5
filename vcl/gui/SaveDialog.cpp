#include "SaveDialog.h"

#include "Application.h"
#include "EventRules.h"
#include "Windows1252Text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTreeView>
#include <QValidator>
#include <QVariant>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vcl {

// Qt's file dialog makes its icons afresh each time it is built, and the pictures drawn from them
// stay in Qt's pixmap cache under keys that no later dialog asks for: some 20 KB a save, for as
// long as the program runs. Pictures drawn from icons kept from the first dialog are found in
// the cache again.
struct TSaveDialog::KeptLook {
    // The icons of the files, folders and places; it keeps each icon it made.
    QFileIconProvider files;
    // The icons of the dialog's buttons, by the button's object name.
    QHash<QString, QIcon> buttons;
    // The blank picture before the first column's title, which lines it up with the names below;
    // Qt makes a new one at every call.
    QVariant titleIndent;
};

namespace {

// The dialog's own questions and refusals; %1 is the file or folder concerned.
namespace DialogMessages {
constexpr char ReplaceQuestion[] = "%1 already exists.\nDo you want to replace it?";
constexpr char FolderMissing[] = "The folder %1 does not exist.\nChoose an existing folder.";
constexpr char FileReadOnly[] = "%1 is read-only.\nChoose another name.";
constexpr char NotRegularFile[] = "%1 is not a regular file.\nChoose another name.";
}  // namespace DialogMessages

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
    for (const QChar c : pattern)
        if (c == u'*') expression += QStringLiteral(".*");
        else if (c == u'?') expression += u'.';
        else expression += QRegularExpression::escape(QString(c));
    return QRegularExpression(
        QRegularExpression::anchoredPattern(expression), QRegularExpression::CaseInsensitiveOption);
}

// Lists the files that the chosen patterns let through, and every directory. Qt's own name
// filters tell letter case apart on Linux and want a dot for "*.*"; these do neither.
class PatternFilter : public QSortFilterProxyModel {
public:
    PatternFilter(QObject* parent, QVariant& titleIndent) : QSortFilterProxyModel(parent), titleIndent_(titleIndent) {}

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

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        QVariant data = QSortFilterProxyModel::headerData(section, orientation, role);
        if (role != Qt::DecorationRole || section != 0 || !data.isValid()) return data;
        // An image, which the header turns into a new picture at every paint; an icon it takes as it is.
        if (!titleIndent_.isValid()) titleIndent_ = QIcon(data.value<QPixmap>());
        return titleIndent_;
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override
    {
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex entry = files->index(sourceRow, 0, sourceParent);
        if (matchesAll_ || files->isDir(entry)) return true;
        const QString name = files->fileName(entry);
        for (const QRegularExpression& expression : expressions_)
            if (expression.match(name).hasMatch()) return true;
        return false;
    }

private:
    QList<QRegularExpression> expressions_;
    bool matchesAll_ = true;
    QVariant& titleIndent_;
};

// The name box is a one-line box: of a text pasted, dropped or set into it only the part before
// its first line break stays, as in the layer's own boxes (TOneLineValidator). A name without a
// line break stays exactly as it is, whatever its characters.
class OneLineName : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override
    {
        CutAtLineBreak(input, position);
        return Acceptable;
    }
};

// A file with no write bit for anyone carries the platform's read-only mark; the superuser could
// still write it, so the mark counts on its own, besides what access() says for this user.
bool IsReadOnly(const QFileInfo& file)
{
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const bool marked = (file.permissions() & anyWrite) == QFile::Permissions();
    return marked || ::access(QFile::encodeName(file.absoluteFilePath()).constData(), W_OK) != 0;
}

// Whether the character device is a terminal, by the terminal drivers that the kernel lists. The
// device is not opened to ask it: a terminal opened may become the program's own, and opening a
// device may act on it.
bool IsTerminal(dev_t device)
{
    QFile drivers(QStringLiteral("/proc/tty/drivers"));
    if (!drivers.open(QIODevice::ReadOnly)) return false;
    // Each line: driver name, device name, major number, minor number or range, kind.
    for (const QByteArray& line : drivers.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 4 || fields[2].toUInt() != major(device)) continue;
        const QList<QByteArray> minors = fields[3].split('-');
        const unsigned first = minors.first().toUInt();
        const unsigned last = minors.size() > 1 ? minors[1].toUInt() : first;
        if (minor(device) >= first && minor(device) <= last) return true;
    }
    return false;
}

// A target that takes no file: a FIFO or a socket would block or refuse the writer, and what is
// written to a terminal is shown there, not kept. Other devices are the writer's to answer, as
// any file is: a full one gets "Disk full".
bool TakesNoFile(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return false;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return true;
    return S_ISCHR(status.st_mode) && IsTerminal(status.st_rdev);
}

// The folder cannot be found; not so when its path is longer than the system takes, which makes
// the name invalid, as the writer then reports it ("Invalid filename").
bool FolderIsMissing(const QString& folder)
{
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) == 0) return !S_ISDIR(status.st_mode);
    return errno != ENAMETOOLONG;
}

// The description of a choice as Qt takes it: with HideNameFilterDetails the list shows the text
// before the last pair of parentheses, and the empty pair gives Qt no patterns of its own. So Qt
// filters nothing (the proxy does) and never rewrites the extension of the typed name to that of
// a pattern when a choice is picked, as its save dialog otherwise does ("x.pas" to "x.*").
QString QtFilterOf(const QString& description) { return description + QStringLiteral(" ()"); }

// The choice that Qt reports chosen. Qt names it by what its list shows, the description without
// the empty pair; the whole filter given to Qt is taken too. Nothing when no choice has that name.
const FilterChoice* ChoiceNamed(const QList<FilterChoice>& choices, const QString& name)
{
    for (const FilterChoice& choice : choices)
        if (name == choice.description.simplified() || name == QtFilterOf(choice.description).simplified())
            return &choice;
    return nullptr;
}

// A question or a refusal about a file: the message with its name in place of %1. Qt wraps a
// message only between words and keeps the box within the screen, so a long path would run off
// its right edge: once the box has its width, a name wider than its text is cut in its middle,
// keeping its start and its end.
class NamingBox : public QMessageBox {
public:
    NamingBox(
        const QString& caption, const char* message, const QString& name, StandardButtons buttons, QWidget* parent)
        : QMessageBox(Warning, caption, QString(), buttons, parent),
          message_(QString::fromLatin1(message)),
          name_(name),
          shownName_(name)
    {
        // A name is no markup, whatever its characters.
        setTextFormat(Qt::PlainText);
        setText(message_.arg(name_));
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // A shorter name lets Qt make the box narrower: a few rounds reach the width it wraps to.
        for (int round = 0; round < 4; ++round) {
            const QLabel* shown = MessageLabel();
            if (!shown) return;
            layout()->activate();
            const int width = shown->contentsRect().width();
            const QFontMetrics metrics = shown->fontMetrics();
            if (metrics.horizontalAdvance(shownName_) <= width) return;
            shownName_ = metrics.elidedText(name_, Qt::ElideMiddle, width);
            setText(message_.arg(shownName_));
        }
    }

private:
    // Qt names its label in no public way; it is the one that shows the message.
    const QLabel* MessageLabel() const
    {
        for (const QLabel* label : findChildren<QLabel*>())
            if (label->text() == text()) return label;
        return nullptr;
    }

    QString message_;
    QString name_;
    QString shownName_;
};

// Qt's file dialog with the platform's filter meaning and the checks of the options, made when
// the user confirms a name.
class FileSaveDialog : public QFileDialog {
public:
    FileSaveDialog(QWidget* parent, TSaveDialog::TOptions options, TSaveDialog::KeptLook& look)
        : QFileDialog(parent), options_(options)
    {
        // Qt's own widgets rather than the desktop's dialog: the checks below need accept().
        setOption(DontUseNativeDialog);
        setOption(HideNameFilterDetails);
        setAcceptMode(AcceptSave);
        setFileMode(AnyFile);
        // The replace question is ours, asked after the refusals, as the options order it.
        setOption(DontConfirmOverwrite);
        // A name typed without an extension is returned without one.
        setDefaultSuffix(QString());
        patternFilter_ = new PatternFilter(this, look.titleIndent);
        setProxyModel(patternFilter_);
        auto* files = static_cast<QFileSystemModel*>(patternFilter_->sourceModel());
        WearKeptIcons(look, *files);
        if (QLineEdit* name = NameEdit()) {
            // The platform's dialog completes nothing: no pop-up of names while typing.
            name->setCompleter(nullptr);
            name->setValidator(new OneLineName(name));
            name->installEventFilter(this);
        }
        // Wide enough for the name, size, type and date of a file; the user may resize it.
        const QFontMetrics metrics(font());
        resize(metrics.averageCharWidth() * 110, metrics.height() * 28);
        connect(files, &QFileSystemModel::directoryLoaded, this, [this] { FitColumns(); });
    }

    void ShowFilterChoices(const QList<FilterChoice>& choices)
    {
        if (choices.isEmpty()) return;
        QStringList qtFilters;
        for (const FilterChoice& choice : choices) qtFilters.append(QtFilterOf(choice.description).simplified());
        setNameFilters(qtFilters);
        choices_ = choices;
        connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
            if (const FilterChoice* chosen = ChoiceNamed(choices_, filter)) UseChoice(*chosen);
        });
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

    // The confirmed path, the name exactly as the user typed or picked it.
    QString ChosenPath() const { return chosen_; }

    void accept() override
    {
        const QString path = TypedPath();
        // No name: nothing happens, as with Qt.
        if (path.isEmpty()) return;
        const QFileInfo target(path);
        // A folder or "..": the dialog goes there.
        if (target.isDir()) {
            setDirectory(target.absoluteFilePath());
            if (QLineEdit* name = NameEdit()) name->clear();
            return;
        }
        if (options_.testFlag(TSaveDialog::ofPathMustExist) && FolderIsMissing(target.absolutePath())) {
            Refuse(DialogMessages::FolderMissing, target.absolutePath());
            return;
        }
        // Whatever the options: none of them makes such a target a file.
        if (TakesNoFile(path)) {
            Refuse(DialogMessages::NotRegularFile, target.fileName());
            return;
        }
        if (target.exists()) {
            if (options_.testFlag(TSaveDialog::ofNoReadOnlyReturn) && IsReadOnly(target)) {
                Refuse(DialogMessages::FileReadOnly, target.fileName());
                return;
            }
            if (options_.testFlag(TSaveDialog::ofOverwritePrompt) && !ConfirmReplace(target.fileName())) return;
        }
        chosen_ = path;
        // Not QFileDialog::accept(): that would go by the files selected in the list, which
        // Qt selects while a name is typed, rather than by the name typed.
        QDialog::accept();
    }

protected:
    // The name box stands selected whenever it takes the focus other than by a click or from a
    // pop-up, as the platform's dialogs select an edit box they give the focus to: so what the
    // user types replaces the name offered. Qt selects it only for a Tab, and puts the name in
    // anew, unselected, when the folder's listing comes while the box is not yet focused.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && watched == NameEdit()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason) NameEdit()->selectAll();
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    void WearKeptIcons(TSaveDialog::KeptLook& look, QFileSystemModel& files)
    {
        setIconProvider(&look.files);
        // The model takes the kept icons for what it has read already but tells no one, and the
        // "Look in" box would go on showing the icon made for the folder the dialog opened in.
        const QModelIndex opened = files.index(files.rootPath());
        if (opened.isValid()) emit files.dataChanged(opened, opened, {Qt::DecorationRole});
        for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
            if (button->icon().isNull() || button->objectName().isEmpty()) continue;
            const auto kept = look.buttons.constFind(button->objectName());
            if (kept == look.buttons.cend()) look.buttons.insert(button->objectName(), button->icon());
            else button->setIcon(*kept);
        }
    }

    // Qt offers no public way to its name box; a test fails when it is no longer there.
    QLineEdit* NameEdit() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

    QString TypedPath() const
    {
        const QLineEdit* name = NameEdit();
        if (!name) {
            const QStringList files = selectedFiles();
            return files.isEmpty() ? QString() : QDir::cleanPath(files.first());
        }
        return name->text().isEmpty() ? QString() : QDir::cleanPath(directory().absoluteFilePath(name->text()));
    }

    void UseChoice(const FilterChoice& choice) { patternFilter_->SetPatterns(choice.patterns); }

    // Each column as wide as what it shows, once the folder is read.
    void FitColumns()
    {
        auto* details = findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!details) return;
        details->header()->resizeSections(QHeaderView::ResizeToContents);
    }

    void Refuse(const char* message, const QString& name)
    {
        NamingBox refusal(windowTitle(), message, name, QMessageBox::Ok, this);
        Ask(refusal);
    }

    bool ConfirmReplace(const QString& name)
    {
        NamingBox question(
            windowTitle(), DialogMessages::ReplaceQuestion, name, QMessageBox::Yes | QMessageBox::No, this);
        // A stray Enter keeps the old file.
        question.setDefaultButton(QMessageBox::No);
        return Ask(question) == QMessageBox::Yes;
    }

    // Afterwards the dialog is active again, with the focus in the name box, before the user
    // types on: typing elsewhere would let Qt rewrite the name from the list's selection.
    int Ask(QMessageBox& box)
    {
        const TActiveWindowBefore dialog(this);
        const int answer = box.exec();
        dialog.Restore();
        if (QLineEdit* name = NameEdit()) name->setFocus(Qt::OtherFocusReason);
        return answer;
    }

    TSaveDialog::TOptions options_;
    QList<FilterChoice> choices_;
    PatternFilter* patternFilter_ = nullptr;
    QString chosen_;
};

}  // namespace

TSaveDialog::TSaveDialog(QObject* parent) : QObject(parent), look_(std::make_unique<KeptLook>()) {}

TSaveDialog::~TSaveDialog() = default;

QString TSaveDialog::FilterText() const { return DecodeWindows1252(filter_); }

void TSaveDialog::SetFilterText(const QString& filter) { filter_ = EncodeWindows1252(filter); }

bool TSaveDialog::Execute()
{
    FileSaveDialog dialog(Application->ModalParent(), options_, *look_);
    dialog.ShowFilterChoices(ParseFilter(DecodeWindows1252(filter_)));
    dialog.Offer(QFile::decodeName(QByteArray::fromStdString(fileName_)));
    TModalScope modal;
    if (dialog.exec() != QDialog::Accepted) return false;
    fileName_ = QFile::encodeName(dialog.ChosenPath()).toStdString();
    return true;
}

}  // namespace vcl
