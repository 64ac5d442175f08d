// The program's words and forms in Qt's file dialog; see filedialogwords.h. Qt takes the
// dialog's words from its own translations, of which the program ships none: a translator of the
// program's gives them in Afrikaans. The list's sizes, types and dates come from a model and an
// icon provider of the program's, in either language.
#include "runtime/ui/filedialogwords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QStyle>
#include <QTranslator>
#include <QTreeView>

#include "runtime/core/daynumber.h"
#include "runtime/core/language.h"
#include "runtime/core/picture.h"

namespace rt::detail {

namespace {

// Icons and types of the entries taken from their names alone. The default provider reads a
// file of unknown extension to guess its type; opening and closing a data set's database (or its
// -wal or -shm file) drops every POSIX lock this process holds on it, SQLite's included, so
// another program may then check the database out of WAL mode under the open connections.
class NameOnlyIconProvider final : public QFileIconProvider
{
public:
    QIcon icon(const QFileInfo &info) const override
    {
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    }
    // A folder, or a file by its extension ("ZIP File"): in the user's language, never Qt's
    // "unknown".
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return inLanguage("Folder", "Gids");
        const QString suffix = info.suffix().toUpper();
        if (suffix.isEmpty())
            return inLanguage("File", "Lêer");
        return inLanguage("%1 File", "%1-lêer").arg(suffix);
    }
    using QFileIconProvider::icon;
};

// Qt's words in the dialog and the boxes it opens, in Afrikaans; by Qt's context and text.
struct Word
{
    const char *context;
    const char *english;
    const char *afrikaans;
};

const Word Afrikaans[] = {
    {"QFileDialog", "Find Directory", "Kies 'n Gids"},
    {"QFileDialog", "Open", "Maak Oop"},
    {"QFileDialog", "Save As", "Stoor As"},
    {"QFileDialog", "Directories", "Gidse"},
    {"QFileDialog", "Directory:", "&Gids:"},
    {"QFileDialog", "File &name:", "Lêer&naam:"},
    {"QFileDialog", "Files of type:", "Lêertipe:"},
    {"QFileDialog", "Look in:", "Kyk in:"},
    {"QFileDialog", "&Choose", "&Kies"},
    {"QFileDialog", "&Open", "&Maak oop"},
    {"QFileDialog", "&Save", "&Stoor"},
    {"QFileDialog", "All Files (*)", "Alle Lêers (*)"},
    {"QFileDialog", "Files", "Lêers"},
    {"QFileDialog", "Back", "Terug"},
    {"QFileDialog", "Forward", "Vorentoe"},
    {"QFileDialog", "Parent Directory", "Gids Hoër Op"},
    {"QFileDialog", "Create New Folder", "Skep Nuwe Gids"},
    {"QFileDialog", "List View", "Lys"},
    {"QFileDialog", "Detail View", "Besonderhede"},
    {"QFileDialog", "Go back", "Gaan terug"},
    {"QFileDialog", "Go forward", "Gaan vorentoe"},
    {"QFileDialog", "Go to the parent directory", "Gaan na die gids hoër op"},
    {"QFileDialog", "Create a New Folder", "Skep 'n nuwe gids"},
    {"QFileDialog", "Change to list view mode", "Wys die lêers as 'n lys"},
    {"QFileDialog", "Change to detail view mode", "Wys die lêers met hul besonderhede"},
    {"QFileDialog", "Sidebar", "Kantlys"},
    {"QFileDialog", "List of places and bookmarks", "Lys van plekke en boekmerke"},
    {"QFileDialog", "Recent Places", "Onlangse Plekke"},
    {"QFileDialog", "My Computer", "My Rekenaar"},
    {"QFileDialog", "Show ", "Wys "},
    {"QFileDialog", "&Rename", "&Hernoem"},
    {"QFileDialog", "&Delete", "&Skrap"},
    {"QFileDialog", "Show &hidden files", "Wys &verborge lêers"},
    {"QFileDialog", "&New Folder", "&Nuwe Gids"},
    {"QFileDialog", "New Folder", "Nuwe Gids"},
    {"QFileDialog", "Delete", "Skrap"},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Is u seker u wil '%1' skrap?"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "'%1' is teen skryf beskerm.\nWil u dit tog skrap?"},
    {"QFileDialog", "Could not delete directory.", "Die gids kon nie geskrap word nie."},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?", "%1 bestaan reeds.\nWil u dit vervang?"},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nDie lêer is nie gevind nie.\nMaak seker dat die lêernaam reg is."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nDie gids is nie gevind nie.\nMaak seker dat die gidsnaam reg is."},
    {"QFileSystemModel", "Computer", "Rekenaar"},
    {"QFileSystemModel", "Name", "Naam"},
    {"QFileSystemModel", "Size", "Grootte"},
    {"QFileSystemModel", "Type", "Tipe"},
    {"QFileSystemModel", "Kind", "Soort"},
    {"QFileSystemModel", "Date Modified", "Datum gewysig"},
    {"QFileSystemModel", "Invalid filename", "Ongeldige lêernaam"},
    {"QFileSystemModel",
     "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no punctuation marks.",
     "<b>Die naam \"%1\" kan nie gebruik word nie.</b><p>Probeer 'n ander naam, met minder karakters of sonder "
     "leestekens."},
    {"QAbstractFileIconProvider", "Folder", "Gids"},
    {"QAbstractFileIconProvider", "File Folder", "Gids"},
    {"QAbstractFileIconProvider", "Drive", "Skyf"},
    {"QAbstractFileIconProvider", "File", "Lêer"},
    {"QAbstractFileIconProvider", "%1 File", "%1-lêer"},
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Cancel", "Kanselleer"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "&No", "&Nee"},
    {"QPlatformTheme", "Open", "Maak oop"},
    {"QPlatformTheme", "Save", "Stoor"},
    {"QPlatformTheme", "Close", "Sluit"},
};

class FileDialogWords final : public QTranslator
{
public:
    FileDialogWords()
    {
        for (const Word &w : Afrikaans)
            m_afrikaans.insert(key(w.context, w.english), QString::fromUtf8(w.afrikaans));
    }
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (!inAfrikaans() || !context || !source)
            return QString();
        return m_afrikaans.value(key(context, source));
    }

private:
    static QByteArray key(const char *context, const char *source)
    {
        return QByteArray(context) + '\x04' + source;
    }
    QHash<QByteArray, QString> m_afrikaans;
};

// A size as the program writes it: whole bytes up to a kilobyte, then KB, MB or GB to one place.
QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return inLanguage("%1 bytes", "%1 grepe").arg(bytes);
    static const char *const units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 1), QLatin1String(units[unit]));
}

// A time of change as the program writes dates ("@d17", the language's short form) and times.
QString dateText(const QDateTime &when)
{
    static const std::optional<Picture> day = Picture::parse(u"@d17");
    const QDate date = when.date();
    if (!day || !date.isValid())
        return QString();
    return day->format(qint64(dayNumber(date.year(), date.month(), date.day()))) + QLatin1Char(' ')
        + when.time().toString(QStringLiteral("HH:mm"));
}

// The file list's sizes and dates in the program's forms.
class FileListForms final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        constexpr int Size = 1, Modified = 3;
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != Size && index.column() != Modified))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == Size)
            return info.isDir() ? QString() : sizeText(info.size());
        return dateText(info.lastModified());
    }
};

} // namespace

QFileDialog *makeFileDialog(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                            QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
{
    // One for the process, installed before the first dialog reads its words.
    static auto *const words = [] {
        auto *w = new FileDialogWords;
        QCoreApplication::installTranslator(w);
        return w;
    }();
    (void)words;
    auto *dialog = new QFileDialog(parent, caption, directory, filter);
    // Qt's own dialog, whose entries come from the provider below (a desktop's dialog reads files
    // as it likes).
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // One for the process and never deleted: a dialog's model reads it from its own thread until
    // after the dialog is gone.
    static auto *const icons = new NameOnlyIconProvider;
    dialog->setIconProvider(icons);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(fileMode);
    if (inAfrikaans()) {
        // Set once the modes are: Qt gives these labels their English words for each mode.
        dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Kyk in:"));
        dialog->setLabelText(QFileDialog::FileName,
                             fileMode == QFileDialog::Directory ? QStringLiteral("&Gids:") : QStringLiteral("Lêer&naam:"));
        // Qt's type label has no buddy, so it names no letter.
        dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Lêertipe:"));
        dialog->setLabelText(QFileDialog::Accept, fileMode == QFileDialog::Directory ? QStringLiteral("&Kies")
                                                  : mode == QFileDialog::AcceptSave ? QStringLiteral("&Stoor")
                                                                                    : QStringLiteral("&Maak oop"));
        dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Kanselleer"));
    }
    dialog->setProxyModel(new FileListForms(dialog));
    // Every column as wide as its widest entry; the list scrolls sideways when they do not fit.
    if (auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = list->header();
        for (int column = 0; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        header->setStretchLastSection(true);
    }
    // The side bar as wide as its places' names ("Rekenaar").
    if (auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar")))
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth()
                                + places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places));
    return dialog;
}

} // namespace rt::detail
