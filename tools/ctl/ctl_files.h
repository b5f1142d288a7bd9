#pragma once
// Data files as vn480ctl reports them: why an open failed, and a save that never loses a
// data set taken from the logger.

#include "files/data_file.h"

#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QTextStream>

#include <memory>
#include <optional>

class Class_AllData;

// "ファイル開けませんでした", then on the next line the file name and the reader's reason.
QString OpenFailureText(const QString &path, DataFileError error, qint64 line);
// Reads a data file as the main window's open does, inside the file-open progress: the
// question whether to convert with the saved scaling is answered by `answer` (--yes / --no),
// else asked on the terminal, else answered No. Null on failure, with the reason; `notes`
// receives what was read as missing or dropped.
std::shared_ptr<Class_AllData> OpenDataFileAsWindowDoes(const QString &path, std::optional<bool> answer,
                                                       DataFileError *error, qint64 *line,
                                                       DataFileNotes *notes = nullptr);

// What a file lacks of the records it names (fewer than its 記録点数 line, skipped numbers):
// as JSON {"declaredRecords", "numberGaps", "missingNumbers": [[first, last] ...], "note"}
// (the "missingRecords" member of open --json and stats --json, present only then),
// and as the note's lines, each starting "missing records: "; empty when nothing is missing.
QJsonObject MissingRecordsJson(const DataFileNotes &notes);
QString MissingRecordsLines(const DataFileNotes &notes);

// "ファイル保存できませんでした", then on the next line the file name and the reason.
QString SaveFailureText(const QString &path, const QString &reason);

// The folder for files nobody chose: the one of the remembered "DirPath", else the
// documents folder, else the home folder.
QString DataFolder();

// Saves `set` to `path`. When that fails, the failure is reported and the set is written to
// a new recovery file in `recoveryFolder` (created when missing; empty: the data folder)
// instead, and the tool says where (for a set that exists nowhere else). False when the set
// did not reach `path`; `recovered` then tells whether it reached the recovery file.
bool SaveOrRecover(const QString &path, const Class_AllData &set, QTextStream &err, bool *recovered = nullptr,
                   const QString &recoveryFolder = QString());

// "base" + `extension` in `dir`, or "base_2", "base_3" … when taken: a name nobody's file has.
QString FreeFileName(const QDir &dir, const QString &base, const QString &extension);

// A file named on the command line that exists is replaced only with --force. True when
// `path` may be written (it does not exist, or `force`); otherwise says so on standard error
// ("vn480ctl CMD: FILE exists; ..."), and the caller exits with RefusedReplaceExitCode before
// anything is sent to a logger.
bool MayWriteOver(const char *command, const QString &path, bool force);
inline constexpr int RefusedReplaceExitCode = 2;
