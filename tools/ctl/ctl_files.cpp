/*
 * Reports data-file failures as a localized heading followed by the native path and a reason.
 * Opening runs the reader through a terminal interface whose data-window handler catches the set.
 * A failed save in SaveOrRecover is reported through SaveFailureText, and the set is then written
 * to a recovery file named from SuggestedFileName, in the given folder or DataFolder. FreeFileName
 * and MayWriteOver keep new files from landing on existing ones.
 */
#include "ctl_files.h"

#include "terminal_ui.h"

#include "app/lang.h"
#include "data/all_data.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

// Maps each error to a reason; only the cases that name a line or count lines read `line`.
QString OpenFailureText(const QString &path, DataFileError error, qint64 line)
{
    const QFileInfo info(path);
    const QString at = QStringLiteral("line %1").arg(line);
    QString why;
    switch (error) {
    case DataFileError::None:
        why = QStringLiteral("it holds no data set");
        break;
    case DataFileError::NoPath:
        why = QStringLiteral("no file was given");
        break;
    case DataFileError::NotCsv:
        why = QStringLiteral("the name does not contain \".csv\"");
        break;
    case DataFileError::Unreadable:
        // The file is looked at again to pick the most specific reason, in this order: missing, a
        // folder, not a regular file, no read permission, and only then the general one.
        if (!info.exists())
            why = QStringLiteral("no such file");
        else if (info.isDir())
            why = QStringLiteral("it is a folder");
        else if (!info.isFile())
            why = QStringLiteral("it is not a regular file");
        else if (!info.isReadable())
            why = QStringLiteral("permission denied");
        else
            why = QStringLiteral("it cannot be read");
        break;
    case DataFileError::Empty:
        why = QStringLiteral("the file is empty");
        break;
    case DataFileError::TooLong:
        why = QStringLiteral("more than %1 lines").arg(kDataFileMaxLines);
        break;
    case DataFileError::TooLarge:
        why = line > 0 ? QStringLiteral("%1 is longer than %2 bytes or has more than %3 columns")
                             .arg(at)
                             .arg(kDataFileMaxHeadLineBytes)
                             .arg(kDataFileMaxColumns)
                       : QStringLiteral("more than %1 cells (columns x records)").arg(kDataFileMaxCells);
        break;
    case DataFileError::NoHeader:
        // Here `line` is the count of lines searched, not a position.
        why = QStringLiteral("no header line (one holding both \"%1\" and \"%2\") in its %3 lines")
                  .arg(Lang().Lang_REC_NUMBER_NAME(), Lang().Lang_REC_DATE_NAME())
                  .arg(line);
        break;
    case DataFileError::WideLine:
        why = QStringLiteral("%1 has more fields than the header").arg(at);
        break;
    case DataFileError::BadDate:
        why = QStringLiteral("%1: the \"%2\" cell is not a date and time").arg(at, Lang().Lang_REC_DATE_NAME());
        break;
    case DataFileError::NoDateColumn:
        why = QStringLiteral("the header (%1) has no \"%2\" column").arg(at, Lang().Lang_REC_DATE_NAME());
        break;
    case DataFileError::NoValueColumn:
        why = QStringLiteral("the header (%1) has no value column").arg(at);
        break;
    case DataFileError::CannotWrite:
        why = QStringLiteral("it cannot be written");
        break;
    }
    return Lang().LANG_0057() + u'\n' + QDir::toNativeSeparators(path) + QStringLiteral(": ") + why;
}

std::shared_ptr<Class_AllData> OpenDataFileAsWindowDoes(const QString &path, std::optional<bool> answer,
                                                       DataFileError *error, qint64 *line, DataFileNotes *notes)
{
    // The set arrives through the handler, not as a return value, so success needs both the
    // reader's true and a caught set; `answer` settles the conversion question.
    TerminalUserInterface ui(answer);
    std::shared_ptr<Class_AllData> set;
    ui.SetDataWindowHandler([&set](std::shared_ptr<Class_AllData> opened) { set = std::move(opened); });
    ui.BeginProgress(1);
    const bool opened = OpenDataFile(ui, path, error, line, notes) && set;
    ui.EndProgress();
    return opened ? set : nullptr;
}

QJsonObject MissingRecordsJson(const DataFileNotes &notes)
{
    QJsonArray runs;
    for (const auto &[first, last] : notes.missingNumbers)
        runs.append(QJsonArray{first, last});
    return QJsonObject{{QStringLiteral("declaredRecords"), notes.declaredRecords},
                       {QStringLiteral("numberGaps"), notes.numberGaps},
                       {QStringLiteral("missingNumbers"), runs},
                       {QStringLiteral("note"), MissingRecordsText(notes)}};
}

QString MissingRecordsLines(const DataFileNotes &notes)
{
    QString out;
    const QString text = MissingRecordsText(notes);
    // Each line of the note gets the prefix, so "a\nb" becomes two prefixed lines; an empty note
    // gives an empty string.
    if (!text.isEmpty())
        for (const QString &line : text.split(u'\n'))
            out += QStringLiteral("missing records: ") + line + u'\n';
    return out;
}

QString SaveFailureText(const QString &path, const QString &reason)
{
    return Lang().LANG_0058() + u'\n' + QDir::toNativeSeparators(path) + QStringLiteral(": ") +
           (reason.isEmpty() ? QStringLiteral("it cannot be written") : reason);
}

QString DataFolder()
{
    const QString fallback = DefaultDataFolder();
    const QString path = DataDirPath();
    const QFileInfo remembered(path);
    // An empty remembered path goes straight to the default; an existing folder is returned as it
    // is, and anything else is treated as a file path.
    if (!path.isEmpty()) {
        if (remembered.isDir())
            return remembered.absoluteFilePath();
        // The folder of the file last chosen; never the parent of a default folder that has gone.
        if (path != fallback && QFileInfo(remembered.absolutePath()).isDir())
            return remembered.absolutePath();
    }
    return fallback;
}

bool SaveOrRecover(const QString &path, const Class_AllData &set, QTextStream &err, bool *recovered,
                   const QString &recoveryFolder)
{
    // Reset first, so every false return below leaves it false unless the recovery write succeeds.
    if (recovered)
        *recovered = false;
    QString reason;
    if (SaveDataFile(path, set, &reason))
        return true;
    err << SaveFailureText(path, reason) << "\n";
    const QDir folder(recoveryFolder.isEmpty() ? DataFolder() : recoveryFolder);
    if (!recoveryFolder.isEmpty() && !QDir().mkpath(recoveryFolder)) {
        err << "the data could not be saved to the recovery folder " << QDir::toNativeSeparators(recoveryFolder)
            << " either: the folder cannot be created\n";
        return false;
    }
    const QString base = SuggestedFileName(set) + QStringLiteral("_recovered");
    // Tries "X_recovered.csv", then "X_recovered_2.csv", up to "_1000"; names that exist are
    // skipped, and so are symbolic links, even dangling ones.
    for (int n = 1; n <= 1000; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".csv") : QStringLiteral("%1_%2.csv").arg(base).arg(n);
        const QString candidate = folder.filePath(name);
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        QString why;
        // Only the first free name is written to: a failure there ends the search instead of
        // moving on to the next name.
        if (SaveDataFile(candidate, set, &why)) {
            err << "the data was saved to " << QDir::toNativeSeparators(candidate) << " instead\n";
            if (recovered)
                *recovered = true;
            // The result is still false because the set missed `path`; the caller learns of the
            // recovery file through `recovered`.
            return false;
        }
        err << "the data could not be saved to " << QDir::toNativeSeparators(candidate) << " either: " << why << "\n";
        return false;
    }
    err << "the data could not be saved: no free recovery file name in " << QDir::toNativeSeparators(folder.path())
        << "\n";
    return false;
}

QString FreeFileName(const QDir &dir, const QString &base, const QString &extension)
{
    QString path = dir.filePath(base + extension);
    // Starts at "_2", giving "data.csv", then "data_2.csv", then "data_3.csv"; a dangling link
    // counts as taken because exists follows links.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = dir.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension));
    return path;
}

bool MayWriteOver(const char *command, const QString &path, bool force)
{
    // An empty path means no file was named, so it may be written; a path that does not exist is
    // neither a file nor a link and also passes.
    const QFileInfo info(path);
    // A folder, a pipe or a device is no file to replace: the writer refuses it with its reason.
    if (force || path.isEmpty() || !(info.isFile() || info.isSymLink()))
        return true;
    QTextStream(stderr) << "vn480ctl " << command << ": " << QDir::toNativeSeparators(path)
                        << " exists; it was left as it is and nothing was done (--force replaces it)\n";
    return false;
}
