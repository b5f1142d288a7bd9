#pragma once
// The CSV data file: a data set written as text in code page 932 with CR LF line ends
// (eight information lines, a scaling-note line, a header line, one line per record),
// and read back into a data set of origin "file".
//
// Headless entry points (no dialog, no message, no window): SaveDataFile, ReadDataFile,
// ParseDataFile, WriteDataFileBytes, SuggestedFileName. A tool or a test that downloads
// or converts data calls these directly. OpenDataFile, the open flows, AskSavePath, AskOpenPath
// and SaveDataFileWithDialog talk to the user through the user interface they are given.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class Class_AllData;
class ClassScalingValue;
class IUserInterface;

// Why reading or writing a data file failed.
enum class DataFileError {
    None,
    NoPath,        // the open dialog was cancelled
    NotCsv,        // the path does not contain ".csv" (in any case)
    Unreadable,    // the file cannot be opened or read
    Empty,         // the file has no bytes
    TooLong,       // more than kDataFileMaxLines lines
    TooLarge,      // more than kDataFileMaxColumns columns or kDataFileMaxCells cells
    NoHeader,      // no line holds both "番号" and "日時"
    WideLine,      // a line has more fields than the header
    BadDate,       // a cell of the date column is not a date-time
    NoDateColumn,  // the header has no "日時" column of its own
    NoValueColumn, // the header has no value column
    CannotWrite,   // the file cannot be created or written
};

// The most lines a data file may have.
constexpr int kDataFileMaxLines = 1000001;
// The most columns, and cells (columns x records), a data file may have: far beyond any
// logger's file (a million records of a few series), and low enough that a malformed
// file cannot make the reader run for hours or exhaust memory.
constexpr int kDataFileMaxColumns = 16384;
constexpr qint64 kDataFileMaxCells = 50000000;
// The longest information or header line, in bytes (a header of the most columns with
// long titles stays far below it).
constexpr qint64 kDataFileMaxHeadLineBytes = 4 * 1024 * 1024;
// The longest recognition name part of a suggested file name.
constexpr qsizetype kSafeFileNameMaxChars = 100;

// --- Writing ------------------------------------------------------------------------

// Writes the set to `path` (headless). The text goes to a temporary file in the same
// folder, which is flushed and then renamed over `path` in one step; on any failure the
// temporary file is removed, an existing file at `path` is left untouched, and false is
// returned with the reason in `reason` when given. Only a regular file (or nothing) is
// replaced: a folder, pipe or device at `path` fails the save. The caller sets
// FileSaveFlag on success and shows LANG_0058 on failure.
bool SaveDataFile(const QString &path, const Class_AllData &allData, QString *reason = nullptr);
// Why SaveDataFile would refuse `path` without trying (a folder, not a regular file, a
// missing folder); empty when there is no such reason.
QString DataFileWriteProblem(const QString &path);
// Why writing a file at `path` failed, in the window's words, found by looking at the path
// after the failure: a folder or another kind of file in its place, a missing folder, no
// right to write in the folder, a read-only or (nearly) full disk. Empty when none of these
// explains it.
QString WriteFailureText(const QString &path);
// `message` with WriteFailureText on a line of its own when there is one.
QString WithWriteFailure(const QString &message, const QString &path);
// True when a save to `path` can go ahead: no DataFileWriteProblem, and a file can be
// created in its folder (tried, then removed). A caller checks before anything it cannot
// undo, such as a download that marks the logger's memory.
bool CanWriteDataFile(const QString &path, QString *reason = nullptr);
// The complete file text of the set, as it is written (for callers that keep it in memory).
QByteArray WriteDataFileBytes(const Class_AllData &allData);

// The file's head (information lines, scaling note, header line) in code page 932, and one
// record line (1-based, CR LF included) appended to `out`: for writers that add records one
// at a time (the real-time journal) in the file's own format.
QByteArray DataFileHeadBytes(const Class_AllData &allData);
void AppendDataFileRecordLine(std::string &out, const Class_AllData &allData, int record);

// The scaling note of a value series' scaling: empty unless the scaling is switched on.
QString ScalingNoteText(const ClassScalingValue *scaling);

// --- Reading ------------------------------------------------------------------------

// What a file that could be read still lacked.
struct DataFileNotes {
    // Value cells that held something other than a number; they read as missing.
    qint64 unreadableValues = 0;
    // The line (from 1) of the first of them; 0 when there is none.
    qint64 firstUnreadableLine = 0;
    // The last line, left out because the file ends inside it; 0 when none was.
    qint64 droppedLastLine = 0;
    // The file was read as UTF-8 (as other programs save it), not as code page 932.
    bool readAsUtf8 = false;
    // The records the file's "記録点数" line promises (0 without one), and those read.
    qint64 declaredRecords = 0;
    qint64 readRecords = 0;
    // The runs of record numbers the "番号" column skips, in file order (first, last), the
    // first kMaxNotedNumberGaps of them; numberGaps counts them all.
    std::vector<std::pair<qint64, qint64>> missingNumbers;
    qint64 numberGaps = 0;
    // The last record number read (the reader's own bookkeeping; 0 before the first).
    qint64 lastRecordNumber = 0;
    // True when the file lacks records it names: fewer than declared, or numbers skipped.
    bool MissesRecords() const { return declaredRecords > readRecords || numberGaps > 0; }
};

// Text another program saved as UTF-8 (with a byte-order mark, or valid UTF-8 with characters
// beyond ASCII): the same text in code page 932, for the reader; null when the bytes are read
// as they are (code page 932 or plain ASCII), or hold a character code page 932 lacks.
QByteArray RecodedFromUtf8(QByteArrayView bytes);
// The most skipped-number runs a note lists.
constexpr int kMaxNotedNumberGaps = 5;
// The note shown after opening such a file (Japanese); empty when nothing was lacking.
QString DataFileNotesText(const DataFileNotes &notes);
// Its lines on missing records alone: "記録点数 2500点のうち 1194点しかありません。",
// "番号 101〜200 がありません。"; empty when none is missing.
QString MissingRecordsText(const DataFileNotes &notes);
// Why a file could not be read, for the user (Japanese), with the line when one is
// concerned ("1310 行目: 日時が正しくありません"); empty for None and NoPath.
QString DataFileErrorText(DataFileError error, qint64 line);

// Reads a data file into a new set of origin "file" (headless: no question is asked and
// no window opened). Null on failure, with the reason in `error` when given and, in
// `errorLine`, the line (from 1) it concerns: the bad line (BadDate, WideLine), the
// header (NoDateColumn, NoValueColumn), the line that is too long or too wide (TooLarge; 0
// when the cells are too many), the number of lines searched (NoHeader); 0 when no line is
// concerned.
// Lines end at LF, CR LF or a lone CR.
// A value cell that is empty or not a number reads as a missing value (counted in `notes`
// unless it is blank); when the file ends inside its last line and that line is short of
// fields or its date is cut, the line is left out (noted too). A bad date elsewhere fails.
std::shared_ptr<Class_AllData> ReadDataFile(const QString &path, DataFileError *error = nullptr,
                                            qint64 *errorLine = nullptr, DataFileNotes *notes = nullptr);
// Reads the bytes of a data file whose file name (for HARDSTAT_OTHERS) is `fileName`.
std::shared_ptr<Class_AllData> ParseDataFile(QByteArrayView bytes, const QString &fileName,
                                             DataFileError *error = nullptr, qint64 *errorLine = nullptr,
                                             DataFileNotes *notes = nullptr);

// Reads the file at `path` and opens a data window for it through `ui`. An empty path
// first asks with the open dialog. When the first value series has a scaling that is switched
// on, the user is asked whether to convert; any answer but Yes switches that series' scaling off
// (the saved setting stays). False on any failure; nothing is left behind then. A file
// that opens with notes (DataFileNotes) gets one message saying what it lacked.
bool OpenDataFile(IUserInterface &ui, const QString &path, DataFileError *error = nullptr,
                  qint64 *errorLine = nullptr, DataFileNotes *notes = nullptr);
// The question asked for a switched-on scaling of the first value series.
QString ConvertDataQuestion(const ClassScalingValue &scaling);

// --- Dialogs, names and the remembered folder ----------------------------------------------

// True when the name contains ".csv" in any case: files that come from other systems are
// often named ".CSV".
bool HasDataFileExtension(const QString &path);
// `path` with ".csv" appended when it lacks the extension: the rule of the save dialog, and
// of every other place that is given a name to save a data file under. An existing folder
// is returned as it is (a save refuses it).
QString WithDataFileExtension(const QString &path);

// `finalPath`, the name the dialog gave (`chosen`) with an extension appended, when it may be
// written: the dialog asked about `chosen` only, so an existing file of the final name is
// asked about here (LANG_ReplaceAppendedName); empty when the answer is No.
QString ConfirmAppendedName(IUserInterface &ui, const QString &chosen, const QString &finalPath);

// The save dialog with `suggestedName` + ".csv"; empty when cancelled. A chosen name without
// ".csv" (WithDataFileExtension) gets ".csv" appended; the chosen path is remembered in "DirPath".
QString AskSavePath(IUserInterface &ui, const QString &suggestedName);
// The open dialog; empty when cancelled; the chosen path is remembered in "DirPath".
QString AskOpenPath(IUserInterface &ui);
// The user's documents folder, or the home folder when the account has none.
QString DefaultDataFolder();
// "DirPath": the path last chosen in a file dialog, the documents folder when none was.
QString DataDirPath();
void SaveDataDirPath(const QString &path);
// Recognition name, "_" and the earliest record date as "yymmdd_hhnnss" (ROOM1_240501_100000);
// the name alone for a set without records. Always one safe file name (SafeFileNamePart):
// the date alone when the name is blank, "data" when nothing is left.
QString SuggestedFileName(const Class_AllData &allData);
// `text` made fit to be (part of) a single file name: path separators, characters that are
// forbidden in names and control characters become "_", leading and trailing blanks and
// leading dots go, and it is cut to kSafeFileNameMaxChars. Empty when nothing but
// replaced characters is left.
QString SafeFileNamePart(const QString &text);

// --- The callers' flows ------------------------------------------------------------

// The main window's open menu: the open dialog and OpenDataFile inside the file-open
// progress display; "ファイル開けませんでした" and the reason (DataFileErrorText) on
// failure; nothing when the dialog is cancelled.
bool OpenDataFileFromMenu(IUserInterface &ui);
// Files dropped on the main window: each one opened under one progress display; a file
// that fails is skipped silently. Returns how many opened.
int OpenDroppedDataFiles(IUserInterface &ui, const QStringList &paths);
// The plain save of a data window: the save dialog with the suggested name, then
// SaveDataFile. Success sets FileSaveFlag; failure shows "ファイル保存できませんでした"; a
// cancelled dialog does nothing. True when the file was saved.
bool SaveDataFileWithDialog(IUserInterface &ui, Class_AllData &allData);
