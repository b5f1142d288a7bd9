#include "files/data_file.h"

#include "app/ansi_text.h"
#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "data/all_data.h"
#include "files/csv_date.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kArrow = QStringLiteral(" → ");

QString Number00(double value)
{
    return FormatNumber(value, u"0.00");
}

// Chunk size of the writer: large enough for few system calls, small enough to stay light.
constexpr qsizetype kWriteChunk = 1 << 20;

// The information lines, the scaling-note line and the header line.
QString HeadText(const Class_AllData &allData)
{
    const auto &lang = Lang();
    const Class_HardStatus &status = allData.HardStatus;
    const int valueCount = allData.DataValueCount();

    QString head;
    auto line = [&head](const QString &label, const QString &value) {
        head += label;
        head += u',';
        head += value;
        head += kCrLf;
    };
    head += allData.GetDataFormName() + kCrLf;
    line(lang.INFOMATION_RECOGNITION_NAME(), status.INFOMATION_RECOGNITION_NAME());
    line(lang.INFOMATION_REC_HEAD_DATE(), allData.INFOMATION_REC_HEAD_DATE());
    line(lang.INFOMATION_REC_END_DATE(), allData.INFOMATION_REC_END_DATE());
    line(lang.INFOMATION_REC_INTERVAL(), status.INFOMATION_REC_INTERVAL());
    // The set's own count: a re-saved file or a real-time set holds other records than the
    // logger's status reported.
    line(lang.INFOMATION_REC_POINT(), allData.INFOMATION_REC_POINT());
    line(lang.INFOMATION_NAME(), status.HARDSTAT_MODEL.HARDSTAT_NAME());
    line(lang.INFOMATION_VERSION(), status.INFOMATION_VERSION());

    QString notes = QStringLiteral(",");
    QString titles = lang.Lang_REC_NUMBER_NAME() + u',' + lang.Lang_REC_DATE_NAME();
    for (int i = 1; i <= valueCount; ++i) {
        const auto s = allData.DataValue(i);
        notes += u',';
        notes += ScalingNoteText(s->SUB_DATA_KIND().ScalingValue.get());
        // A comma in a user-entered name would split the column and shift every later
        // column on reading, so it is written as a full-width comma.
        QString title = s->SUB_DATA_KIND().title_();
        title.replace(u',', u'，');
        // A user-defined name that reads back as the number, date or remarks column
        // would drop the series or fail the file on opening; a trailing blank keeps it a
        // value column under the same visible name.
        Class_DataKind probe;
        probe.title_(title);
        const int readBack = probe.value_();
        if (readBack == DataKindCode::RecordNumber || readBack == DataKindCode::RecordDate ||
            readBack == DataKindCode::Remarks)
            title += u' ';
        titles += u',';
        titles += title;
    }
    head += notes + kCrLf + titles + kCrLf;
    return head;
}

// One record line: number, date, the values (a series shorter than the set leaves its cell empty).
void AppendRecordLine(std::string &buffer, int r, const Class_OneData &dates,
                      const std::vector<const Class_OneData *> &series)
{
    char cell[kGeneralTextChars];
    const auto num = std::to_chars(cell, cell + sizeof cell, r);
    buffer.append(cell, num.ptr);
    buffer += ',';
    buffer.append(cell, GeneralDateChars(dates.ConvertedValue(r), cell));
    for (const Class_OneData *s : series) {
        buffer += ',';
        if (r <= s->size() && !s->IsMissing(r))
            buffer.append(cell, GeneralNumberChars(s->ConvertedValue(r), cell));
    }
    buffer += "\r\n";
}

std::vector<const Class_OneData *> ValueSeries(const Class_AllData &allData)
{
    std::vector<const Class_OneData *> series;
    for (int i = 1; i <= allData.DataValueCount(); ++i)
        series.push_back(allData.DataValue(i).get());
    return series;
}

// Builds the file text and hands it to `sink` in chunks; false when the sink fails.
template <class Sink>
bool WriteText(const Class_AllData &allData, Sink &&sink)
{
    QStringEncoder encoder(AnsiCodec);
    if (!encoder.isValid())
        return false;
    const std::vector<const Class_OneData *> series = ValueSeries(allData);

    // Texts that code page 932 lacks become the converter's replacement character.
    std::string buffer;
    buffer.reserve(kWriteChunk + 4096);
    const QByteArray headBytes = encoder.encode(HeadText(allData));
    buffer.append(headBytes.constData(), headBytes.size());

    const Class_OneData &dates = *allData.RecDate;
    const int records = allData.size();
    for (int r = 1; r <= records; ++r) {
        AppendRecordLine(buffer, r, dates, series);
        if (static_cast<qsizetype>(buffer.size()) >= kWriteChunk) {
            if (!sink(buffer))
                return false;
            buffer.clear();
        }
    }
    return buffer.empty() || sink(buffer);
}

bool HasHighByte(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The second field of an information line: after the first "," up to the next one.
QString SecondField(const QString &line)
{
    return line.section(u',', 1, 1);
}

enum class ColumnRole { Text, Date, Value };

struct Column {
    ColumnRole role = ColumnRole::Text;
    bool recordNumber = false; // the "番号" column, read only for the missing-record note
    Class_DataKind kind;
    std::vector<double> values;
    int decimals = 0;
};

// The "記録点数" line's count, for the note on a file that holds fewer records.
void NoteDeclaredRecords(const QString &line, DataFileNotes &notes)
{
    if (!line.contains(Lang().INFOMATION_REC_POINT()))
        return;
    const double v = LeadingNumber(QStringView(SecondField(line)));
    if (v >= 1 && v <= 1e12)
        notes.declaredRecords = static_cast<qint64>(v);
}

// One cell of the "番号" column: a number beyond the next one marks the numbers between as
// missing. Cells that are no whole number, and numbers that go back, are passed over.
void NoteRecordNumber(QByteArrayView cell, DataFileNotes &notes)
{
    bool ok = false;
    const qint64 n = cell.trimmed().toLongLong(&ok);
    if (!ok || n < 1)
        return;
    if (notes.lastRecordNumber > 0 && n > notes.lastRecordNumber + 1) {
        if (notes.numberGaps++ < kMaxNotedNumberGaps)
            notes.missingNumbers.emplace_back(notes.lastRecordNumber + 1, n - 1);
    }
    if (n > notes.lastRecordNumber)
        notes.lastRecordNumber = n;
}

// Fills the status record from one information line above the header.
void ReadInformationLine(const QString &line, Class_HardStatus &status)
{
    const auto &lang = Lang();
    if (line.contains(lang.INFOMATION_RECOGNITION_NAME())) {
        status.HARDSTAT_RECOGNITION_NAME = SecondField(line);
    } else if (line.contains(lang.INFOMATION_REC_INTERVAL())) {
        const QString field = SecondField(line);
        const bool minutes = field.contains(lang.Lang_MINUTE()) && !field.contains(lang.Lang_SECOND());
        status.HARDSTAT_REC_INTERVAL_UNIT = minutes ? StatusCode::MINUTE : StatusCode::SECOND;
        const double v = LeadingNumber(QStringView(field));
        status.HARDSTAT_REC_INTERVAL_VAL = static_cast<int>(std::lround(std::clamp(v, double(INT_MIN), double(INT_MAX))));
    } else if (line.contains(lang.INFOMATION_NAME())) {
        status.HARDSTAT_MODEL.OtherModelName(SecondField(line));
    } else if (line.contains(lang.INFOMATION_VERSION())) {
        status.HARDSTAT_VERSION(SecondField(line));
    }
}

std::shared_ptr<Class_AllData> Fail(DataFileError *error, DataFileError why)
{
    if (error)
        *error = why;
    return nullptr;
}

// True when a CR stands anywhere but before an LF.
bool HasLoneCr(const char *p, const char *end)
{
    while (const void *at = std::memchr(p, '\r', static_cast<size_t>(end - p))) {
        const char *cr = static_cast<const char *>(at);
        if (cr + 1 >= end || cr[1] != '\n')
            return true;
        p = cr + 2;
    }
    return false;
}

// Walks the lines of the text. A line ends at LF, at CR LF, or at a lone CR (files saved
// with the old Macintosh line ends), so all three read alike. Text without a lone CR (the
// usual case) is split at LF alone; otherwise the next LF and CR are remembered once found,
// so each byte is searched at most once per kind even in a file that has only the other kind.
class LineCursor
{
public:
    LineCursor(const char *from, const char *end, bool loneCr) : p_(from), end_(end), loneCr_(loneCr) {}

    // The next line [*from, *stop) without its end; false at the end of the text.
    bool Next(const char **from, const char **stop)
    {
        if (p_ >= end_)
            return false;
        *from = p_;
        ++line_;
        if (lf_ < p_)
            lf_ = Find('\n');
        if (!loneCr_) {
            *stop = lf_ > p_ && lf_[-1] == '\r' ? lf_ - 1 : lf_;
            p_ = lf_ < end_ ? lf_ + 1 : end_;
            return true;
        }
        if (cr_ < p_)
            cr_ = Find('\r');
        if (cr_ < lf_) {
            *stop = cr_;
            p_ = cr_ + 1 < end_ && cr_[1] == '\n' ? cr_ + 2 : cr_ + 1;
        } else {
            *stop = lf_;
            p_ = lf_ < end_ ? lf_ + 1 : end_;
        }
        return true;
    }
    // Where the next line starts.
    const char *Position() const { return p_; }
    // The number (from 1) of the line Next returned last.
    qint64 Line() const { return line_; }

private:
    const char *Find(char c) const
    {
        const void *at = std::memchr(p_, c, static_cast<size_t>(end_ - p_));
        return at ? static_cast<const char *>(at) : end_;
    }
    const char *p_;
    const char *end_;
    bool loneCr_;
    const char *lf_ = nullptr;
    const char *cr_ = nullptr;
    qint64 line_ = 0;
};

// The fields of a line, counted without splitting it; stops counting past `limit`.
qint64 FieldCount(const char *from, const char *stop, qint64 limit)
{
    qint64 fields = 1;
    for (const char *p = from; fields <= limit;) {
        const void *comma = std::memchr(p, ',', static_cast<size_t>(stop - p));
        if (!comma)
            break;
        ++fields;
        p = static_cast<const char *>(comma) + 1;
    }
    return fields;
}

} // namespace

QByteArray RecodedFromUtf8(QByteArrayView bytes)
{
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    const bool bom = bytes.startsWith(QByteArrayView(kBom, 3));
    if (!bom && !HasHighByte(bytes))
        return {};
    // Japanese in UTF-8 often passes as code page 932 too (as other characters), while code
    // page 932 Japanese is almost never valid UTF-8 (the program's own header, "番号", is
    // not): text that is valid UTF-8 is taken as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bom ? bytes.sliced(3) : bytes);
    if (utf8.hasError())
        return {};
    QStringEncoder encoder(AnsiCodec);
    QByteArray recoded = encoder.encode(text);
    if (encoder.hasError())
        return {};
    return recoded;
}

namespace {

// The reader. `owner`, when given, holds `bytes` and is released as soon as the text has
// been read into columns, so the file and the finished set are never held together.
std::shared_ptr<Class_AllData> Parse(QByteArrayView bytes, const QString &fileName, DataFileError *error,
                                     QByteArray *owner, qint64 *errorLine, DataFileNotes *notes)
{
    DataFileNotes found;
    if (notes)
        *notes = found;
    if (error)
        *error = DataFileError::None;
    if (errorLine)
        *errorLine = 0;
    auto failAt = [&](DataFileError why, qint64 line) {
        if (errorLine)
            *errorLine = line;
        return Fail(error, why);
    };
    if (bytes.isEmpty())
        return Fail(error, DataFileError::Empty);
    // A file in UTF-8 is read through its code page 932 copy (and the note says so).
    const QByteArray recoded = RecodedFromUtf8(bytes);
    if (!recoded.isNull()) {
        bytes = QByteArrayView(recoded);
        found.readAsUtf8 = true;
        if (notes)
            notes->readAsUtf8 = true;
        if (owner)
            owner->clear();
        owner = nullptr;
    }
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();

    const bool loneCr = HasLoneCr(begin, end);
    // An end after the last line ends it, it does not start another.
    {
        LineCursor count(begin, end, loneCr);
        const char *from = nullptr;
        const char *stop = nullptr;
        while (count.Next(&from, &stop))
            if (count.Line() > kDataFileMaxLines)
                return Fail(error, DataFileError::TooLong);
    }

    QStringDecoder decoder(AnsiCodec, QStringDecoder::Flag::Stateless);
    QStringEncoder encoder(AnsiCodec);
    if (!decoder.isValid() || !encoder.isValid())
        return Fail(error, DataFileError::Unreadable);
    auto decode = [&decoder](const char *from, const char *to) -> QString {
        return decoder.decode(QByteArrayView(from, to - from));
    };

    const auto &lang = Lang();
    const QString numberTitle = lang.Lang_REC_NUMBER_NAME();
    const QString dateTitle = lang.Lang_REC_DATE_NAME();

    // The header: the first line holding both titles. The information lines above it
    // fill the status record. A line is measured before it is decoded or split: one
    // enormous line must not cost gigabytes before the column limit refuses it.
    Class_HardStatus status;
    QString header;
    const char *rows = nullptr;
    qint64 headerLine = 0;
    LineCursor cursor(begin, end, loneCr);
    for (const char *p = nullptr, *stop = nullptr; cursor.Next(&p, &stop);) {
        if (stop > p && HasHighByte(QByteArrayView(p, stop - p))) {
            if (stop - p > kDataFileMaxHeadLineBytes || FieldCount(p, stop, kDataFileMaxColumns) > kDataFileMaxColumns)
                return failAt(DataFileError::TooLarge, cursor.Line());
            const QString text = decode(p, stop);
            if (text.contains(numberTitle) && text.contains(dateTitle)) {
                header = text;
                rows = cursor.Position();
                headerLine = cursor.Line();
                break;
            }
            ReadInformationLine(text, status);
            NoteDeclaredRecords(text, found);
        }
    }
    if (!rows)
        return failAt(DataFileError::NoHeader, cursor.Line());

    // Converted data: "変更済み" on any line of the file.
    bool converted = false;
    const QByteArray mark = encoder.encode(lang.LANG_Converted());
    for (qsizetype at = bytes.indexOf(mark); at >= 0 && !converted; at = bytes.indexOf(mark, at + 1)) {
        // A byte match may straddle two characters: confirm on the decoded line.
        const char *from = begin + at;
        while (from > begin && from[-1] != '\n' && from[-1] != '\r')
            --from;
        const char *stop = nullptr;
        LineCursor(from, end, loneCr).Next(&from, &stop);
        converted = decode(from, stop).contains(lang.LANG_Converted());
    }

    // Columns by their titles.
    const QStringList titles = header.split(u',');
    std::vector<Column> columns(titles.size());
    int dateColumn = -1;
    int valueColumns = 0;
    for (qsizetype j = 0; j < titles.size(); ++j) {
        Column &c = columns[j];
        c.kind.title_(titles[j]);
        const int code = c.kind.value_();
        if (code == DataKindCode::RecordNumber || code == DataKindCode::Remarks) {
            c.role = ColumnRole::Text;
            c.recordNumber = code == DataKindCode::RecordNumber;
        } else if (code == DataKindCode::RecordDate) {
            c.role = ColumnRole::Date;
            dateColumn = static_cast<int>(j);
        } else {
            c.role = ColumnRole::Value;
            ++valueColumns;
            if (converted) {
                c.kind = Class_DataKind();
                c.kind.Converted = true;
                c.kind.title_(titles[j]);
            }
        }
    }
    // Without a date column the set's series would not line up with its records.
    if (dateColumn < 0)
        return failAt(DataFileError::NoDateColumn, headerLine);
    if (valueColumns == 0)
        return failAt(DataFileError::NoValueColumn, headerLine);

    // The records: every line below the header but the empty ones at the end of the file.
    const char *rowsEnd = end;
    while (rowsEnd > rows && (rowsEnd[-1] == '\n' || rowsEnd[-1] == '\r'))
        --rowsEnd;
    qsizetype recordCount = 0;
    {
        LineCursor count(rows, rowsEnd, loneCr);
        for (const char *p = nullptr, *stop = nullptr; count.Next(&p, &stop);)
            ++recordCount;
    }
    // Every line is filled out to the header's width, so the cells are columns x lines.
    if (static_cast<qint64>(columns.size()) * recordCount > kDataFileMaxCells)
        return Fail(error, DataFileError::TooLarge);
    for (Column &c : columns)
        if (c.role != ColumnRole::Text)
            c.values.reserve(recordCount);

    // A file that ends without a line end may have been cut off: its last line is dropped
    // (and noted) rather than refused when it is short of fields or its date is cut.
    const bool cutEnd = rowsEnd == end;
    const qsizetype columnCount = static_cast<qsizetype>(columns.size());
    qint64 line = 0;
    auto readCell = [&found, &line](Column &c, const char *from, const char *to) {
        if (c.role == ColumnRole::Value) {
            int decimals = 0;
            bool number = false;
            const double v = LeadingNumber(QByteArrayView(from, to - from), &decimals, &number);
            if (number) {
                c.values.push_back(v);
                c.decimals = std::max(c.decimals, decimals);
            } else {
                // Missing rather than 0: a 0 would distort the graph, the extremes and the
                // means. An empty cell is simply no value; anything else is worth a note.
                c.values.push_back(kMissingValue);
                if (std::any_of(from, to, [](char ch) { return ch != ' ' && ch != '\t'; }) &&
                    found.unreadableValues++ == 0)
                    found.firstUnreadableLine = line;
            }
        } else if (c.role == ColumnRole::Date) {
            const auto date = ParseDataFileDate(QByteArrayView(from, to - from));
            if (!date)
                return false;
            c.values.push_back(*date);
        } else if (c.recordNumber) {
            NoteRecordNumber(QByteArrayView(from, to - from), found);
        }
        return true;
    };
    LineCursor records(rows, rowsEnd, loneCr);
    qsizetype row = 0;
    for (const char *p = nullptr, *stop = nullptr; records.Next(&p, &stop);) {
        line = headerLine + records.Line();
        const bool mayDrop = cutEnd && stop == rowsEnd;
        const DataFileNotes before = found;
        // Takes back what the last line added and notes it as dropped.
        auto dropLast = [&] {
            for (Column &c : columns)
                if (c.role != ColumnRole::Text)
                    c.values.resize(static_cast<std::size_t>(row));
            found = before;
            found.droppedLastLine = line;
        };
        qsizetype j = 0;
        bool badDate = false;
        for (const char *field = p;; ++j) {
            const void *comma = std::memchr(field, ',', stop - field);
            const char *fieldEnd = comma ? static_cast<const char *>(comma) : stop;
            if (j >= columnCount)
                return failAt(DataFileError::WideLine, line);
            if (!readCell(columns[j], field, fieldEnd)) {
                badDate = true;
                break;
            }
            if (!comma)
                break;
            field = fieldEnd + 1;
        }
        if (mayDrop && (badDate || j + 1 < columnCount)) {
            dropLast();
            break;
        }
        if (badDate)
            return failAt(DataFileError::BadDate, line);
        // Missing fields are empty cells.
        for (++j; j < columnCount; ++j)
            if (!readCell(columns[j], stop, stop))
                return failAt(DataFileError::BadDate, line);
        ++row;
    }
    recordCount = row;
    found.readRecords = recordCount;
    if (owner)
        *owner = QByteArray();

    auto set = std::make_shared<Class_AllData>();
    for (double v : columns[dateColumn].values)
        set->RecDate->AddOneData(v);
    for (qsizetype r = 0; r < recordCount; ++r)
        set->DataType->AddOneData(r == 0 ? 1 : 0);
    for (Column &c : columns) {
        if (c.role != ColumnRole::Value)
            continue;
        auto series = std::make_shared<Class_OneData>();
        series->SUB_DATA_KIND(c.kind);
        // Rounded to the widest decimals of the column, set before the values arrive so
        // that the extremes are found on the rounded values.
        series->MinimumDigit(std::max(-c.decimals, MINIMUM_DIGIT_LIMIT));
        for (double v : c.values)
            series->AddOneData(v);
        std::vector<double>().swap(c.values);
        set->DataValueAdd(std::move(series));
    }
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    status.HARDSTAT_OTHERS = fileName.mid(slash + 1);
    set->HardStatus = status.GetDeepCopy();
    set->DataFormType(DataFormTypeCode::File);
    if (notes)
        *notes = found;
    return set;
}

} // namespace

QString ScalingNoteText(const ClassScalingValue *scaling)
{
    if (!scaling || !scaling->Enabled)
        return QString();
    return Lang().LANG_Converted() + QStringLiteral(" U ") + Number00(scaling->Measurements.Top) + kArrow +
           Number00(scaling->Scaling.Top) + QStringLiteral(" L ") + Number00(scaling->Measurements.Bottom) + kArrow +
           Number00(scaling->Scaling.Bottom);
}

QByteArray DataFileHeadBytes(const Class_AllData &allData)
{
    QStringEncoder encoder(AnsiCodec);
    return encoder.isValid() ? encoder.encode(HeadText(allData)) : QByteArray();
}

void AppendDataFileRecordLine(std::string &out, const Class_AllData &allData, int record)
{
    if (record < 1 || record > allData.size())
        return;
    AppendRecordLine(out, record, *allData.RecDate, ValueSeries(allData));
}

QByteArray WriteDataFileBytes(const Class_AllData &allData)
{
    QByteArray out;
    WriteText(allData, [&out](const std::string &chunk) {
        out.append(chunk.data(), static_cast<qsizetype>(chunk.size()));
        return true;
    });
    return out;
}

namespace {

// What stands in the way of writing a file at a path, found before anything is tried, in
// the tool's English and the window's Japanese ("%1" the folder).
struct PathObstacle {
    const char16_t *english;
    const char16_t *japanese;
};
std::optional<PathObstacle> FindPathObstacle(const QString &path, QString *folderOut)
{
    if (path.isEmpty())
        return PathObstacle{u"no file name", u""};
    const QFileInfo info(path);
    *folderOut = QDir::toNativeSeparators(info.absolutePath());
    if (info.isDir())
        return PathObstacle{u"it is a folder", u"同じ名前のフォルダがあります"};
    // A save renames a new file over the target: a pipe or a device node would be replaced
    // by a plain file rather than written to.
    if (info.exists() && !info.isFile())
        return PathObstacle{u"it is not a regular file", u"通常のファイルではありません"};
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return PathObstacle{u"the folder %1 does not exist", u"フォルダ「%1」がありません"};
    if (!folder.isDir())
        return PathObstacle{u"%1 is not a folder", u"「%1」はフォルダではありません"};
    return std::nullopt;
}

QString ObstacleText(const char16_t *text, const QString &folder)
{
    const QString t = QString::fromUtf16(text);
    return t.contains(QStringLiteral("%1")) ? t.arg(folder) : t;
}

// Below this a failed write is put down to the disk being full.
constexpr qint64 kNearlyFullBytes = 1024 * 1024;

} // namespace

QString DataFileWriteProblem(const QString &path)
{
    QString folder;
    const std::optional<PathObstacle> obstacle = FindPathObstacle(path, &folder);
    return obstacle ? ObstacleText(obstacle->english, folder) : QString();
}

QString WriteFailureText(const QString &path)
{
    QString folder;
    if (const std::optional<PathObstacle> obstacle = FindPathObstacle(path, &folder))
        return ObstacleText(obstacle->japanese, folder);
    const QFileInfo info(QFileInfo(path).absolutePath());
    const QStorageInfo disk(info.absoluteFilePath());
    // A read-only disk refuses everyone: said before the folder's rights, which it also fails.
    if (disk.isValid() && disk.isReadOnly())
        return QStringLiteral("読み取り専用のディスクです");
    if (!info.isWritable())
        return QStringLiteral("フォルダ「%1」に書き込む権限がありません").arg(folder);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < kNearlyFullBytes)
        return QStringLiteral("ディスクの空きが足りません");
    return QString();
}

QString WithWriteFailure(const QString &message, const QString &path)
{
    const QString why = WriteFailureText(path);
    return why.isEmpty() ? message : message + u'\n' + why;
}

namespace {
// The rename is durable only once the folder's entry is on the disk too.
void SyncFolderOf(const QString &path)
{
#if defined(Q_OS_UNIX)
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}
} // namespace

bool SaveDataFile(const QString &path, const Class_AllData &allData, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (reason)
        reason->clear();
    const QString problem = DataFileWriteProblem(path);
    if (!problem.isEmpty())
        return fail(problem);
    try {
        // QSaveFile writes a temporary file beside the target and renames it over the
        // target on commit (after flushing it to disk); without a commit the temporary
        // file is removed and the target never changes.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return fail(file.errorString());
        const bool written = WriteText(allData, [&file](const std::string &chunk) {
            return file.write(chunk.data(), static_cast<qint64>(chunk.size())) == static_cast<qint64>(chunk.size());
        });
        if (!written) {
            const QString why = file.errorString();
            file.cancelWriting();
            return fail(why.isEmpty() ? QStringLiteral("the text could not be written") : why);
        }
        // Checked again just before the rename: something may have appeared there meanwhile.
        const QFileInfo target(path);
        if (target.exists() && !target.isFile()) {
            file.cancelWriting();
            return fail(QStringLiteral("it is not a regular file"));
        }
        if (!file.commit())
            return fail(file.errorString());
        SyncFolderOf(path);
        return true;
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("out of memory"));
    }
}

bool CanWriteDataFile(const QString &path, QString *reason)
{
    QString problem = DataFileWriteProblem(path);
    if (problem.isEmpty()) {
        // Creating a file beside the target is what the save will do: try it now.
        QTemporaryFile probe(QFileInfo(path).absolutePath() + QStringLiteral("/.vn480-write-check-XXXXXX"));
        if (!probe.open())
            problem = probe.errorString();
        else if (QFileInfo(path).exists() && !QFileInfo(path).isWritable())
            problem = QStringLiteral("the file is write-protected");
    }
    if (reason)
        *reason = problem;
    return problem.isEmpty();
}

std::shared_ptr<Class_AllData> ParseDataFile(QByteArrayView bytes, const QString &fileName, DataFileError *error,
                                             qint64 *errorLine, DataFileNotes *notes)
{
    try {
        return Parse(bytes, fileName, error, nullptr, errorLine, notes);
    } catch (const std::bad_alloc &) {
        return Fail(error, DataFileError::Unreadable);
    }
}

std::shared_ptr<Class_AllData> ReadDataFile(const QString &path, DataFileError *error, qint64 *errorLine,
                                            DataFileNotes *notes)
{
    if (notes)
        *notes = DataFileNotes();
    if (error)
        *error = DataFileError::None;
    if (errorLine)
        *errorLine = 0;
    if (!HasDataFileExtension(path))
        return Fail(error, DataFileError::NotCsv);
    try {
        // Only a regular file: a folder cannot be read, and a pipe or device could block
        // or never end.
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return Fail(error, DataFileError::Unreadable);
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return Fail(error, DataFileError::Unreadable);
        file.close();
        const QByteArrayView view(bytes);
        return Parse(view, path, error, &bytes, errorLine, notes);
    } catch (const std::bad_alloc &) {
        return Fail(error, DataFileError::Unreadable);
    }
}

QString ConvertDataQuestion(const ClassScalingValue &scaling)
{
    const auto &lang = Lang();
    const auto &m = scaling.Measurements;
    const auto &s = scaling.Scaling;
    return lang.LANG_ConvertData() + kCrLf + kCrLf +                              //
           lang.LANG_Name() + u'\t' + m.Name + kArrow + s.Name + kCrLf +          //
           lang.LANG_Unit() + u'\t' + m.Unit + kArrow + s.Unit + kCrLf +          //
           lang.LANG_Max() + u'\t' + Number00(m.Top) + kArrow + Number00(s.Top) + kCrLf + //
           lang.LANG_Min() + u'\t' + Number00(m.Bottom) + kArrow + Number00(s.Bottom);
}

QString MissingRecordsText(const DataFileNotes &notes)
{
    QStringList lines;
    if (notes.declaredRecords > notes.readRecords)
        lines << QStringLiteral("%1 %2点のうち %3点しかありません。")
                     .arg(Lang().INFOMATION_REC_POINT())
                     .arg(notes.declaredRecords)
                     .arg(notes.readRecords);
    if (notes.numberGaps > 0) {
        QStringList runs;
        for (const auto &[first, last] : notes.missingNumbers)
            runs << (first == last ? QString::number(first) : QStringLiteral("%1〜%2").arg(first).arg(last));
        QString text = QStringLiteral("%1 %2 がありません").arg(Lang().Lang_REC_NUMBER_NAME(), runs.join(QStringLiteral("、")));
        if (notes.numberGaps > static_cast<qint64>(notes.missingNumbers.size()))
            text += QStringLiteral("（ほか %1 か所）").arg(notes.numberGaps - static_cast<qint64>(notes.missingNumbers.size()));
        lines << text + u'。';
    }
    return lines.join(u'\n');
}

QString DataFileNotesText(const DataFileNotes &notes)
{
    QStringList lines;
    if (notes.unreadableValues > 0)
        lines << QStringLiteral("読み取れない値が %1 個ありました（最初は %2 行目）。空欄として扱います。")
                     .arg(notes.unreadableValues)
                     .arg(notes.firstUnreadableLine);
    if (notes.droppedLastLine > 0)
        lines << QStringLiteral("%1 行目（最後の行）は途中で切れていたため読み込みませんでした。")
                     .arg(notes.droppedLastLine);
    if (notes.readAsUtf8)
        lines << QStringLiteral("文字コード UTF-8 のファイルとして読み込みました。");
    lines << MissingRecordsText(notes);
    lines.removeAll(QString());
    return lines.join(u'\n');
}

QString DataFileErrorText(DataFileError error, qint64 line)
{
    QString why;
    switch (error) {
    case DataFileError::None:
    case DataFileError::NoPath:
        return QString();
    case DataFileError::NotCsv:
        why = QStringLiteral("ファイル名に .csv がありません");
        break;
    case DataFileError::Unreadable:
        why = QStringLiteral("ファイルを読み込めません");
        break;
    case DataFileError::Empty:
        why = QStringLiteral("ファイルが空です");
        break;
    case DataFileError::TooLong:
        why = QStringLiteral("行が多すぎます（%1 行まで）").arg(kDataFileMaxLines);
        break;
    case DataFileError::TooLarge:
        why = line > 0 ? QStringLiteral("行が長すぎるか、列が多すぎます") : QStringLiteral("データが多すぎます");
        break;
    case DataFileError::NoHeader:
        return QStringLiteral("「%1」と「%2」のある見出し行がありません")
            .arg(Lang().Lang_REC_NUMBER_NAME(), Lang().Lang_REC_DATE_NAME());
    case DataFileError::WideLine:
        why = QStringLiteral("見出しより項目が多くあります");
        break;
    case DataFileError::BadDate:
        why = QStringLiteral("日時が正しくありません");
        break;
    case DataFileError::NoDateColumn:
        why = QStringLiteral("日時の列がありません");
        break;
    case DataFileError::NoValueColumn:
        why = QStringLiteral("値の列がありません");
        break;
    case DataFileError::CannotWrite:
        why = QStringLiteral("ファイルに書き込めません");
        break;
    }
    return line > 0 ? QStringLiteral("%1 行目: %2").arg(line).arg(why) : why;
}

bool OpenDataFile(IUserInterface &ui, const QString &path, DataFileError *error, qint64 *errorLine,
                  DataFileNotes *notesOut)
{
    QString chosen = path;
    if (chosen.isEmpty()) {
        chosen = AskOpenPath(ui);
        if (chosen.isEmpty()) {
            if (error)
                *error = DataFileError::NoPath;
            return false;
        }
    }
    DataFileNotes notes;
    const auto set = ReadDataFile(chosen, error, errorLine, &notes);
    if (notesOut)
        *notesOut = notes;
    if (!set)
        return false;
    const auto first = set->DataValue(1);
    const auto scaling = first->SUB_DATA_KIND().ScalingValue;
    if (scaling && scaling->Enabled && !ui.AskYesNo(ConvertDataQuestion(*scaling), AppName())) {
        // Off for this series only: a copy, so the saved setting and other kinds keep theirs.
        auto off = std::make_shared<ClassScalingValue>(scaling->GetDeepCopy());
        off->Enabled = false;
        off->RecomputeCoefficients();
        first->SUB_DATA_KIND().ScalingValue = off;
    }
    ui.OpenDataWindow(set);
    ui.FileUsed(chosen);
    if (const QString noted = DataFileNotesText(notes); !noted.isEmpty())
        ui.ShowMessage(QFileInfo(chosen).fileName() + u'\n' + noted, AppName());
    return true;
}

QString DefaultDataFolder()
{
    // Never the working folder (a dialog given no folder starts there): the documents
    // folder, or the home folder on an account that has none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::homePath();
    return folder;
}

QString DataDirPath()
{
    return ReadSetting(AppName(), AppName(), QStringLiteral("DirPath"), DefaultDataFolder());
}

void SaveDataDirPath(const QString &path)
{
    WriteSetting(AppName(), AppName(), QStringLiteral("DirPath"), path);
}

bool HasDataFileExtension(const QString &path)
{
    return path.contains(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

QString WithDataFileExtension(const QString &path)
{
    // A folder stays what it is, for the save to refuse, not a file beside it.
    return HasDataFileExtension(path) || QFileInfo(path).isDir() ? path : path + QStringLiteral(".csv");
}

QString AskSavePath(IUserInterface &ui, const QString &suggestedName)
{
    const auto &lang = Lang();
    QString path = ui.AskSaveFileName(lang.LANG_0056(), lang.LANG_0016(), DataDirPath(),
                                      suggestedName + QStringLiteral(".csv"));
    if (path.isEmpty())
        return QString();
    path = ConfirmAppendedName(ui, path, WithDataFileExtension(path));
    if (path.isEmpty())
        return QString();
    SaveDataDirPath(path);
    return path;
}

QString ConfirmAppendedName(IUserInterface &ui, const QString &chosen, const QString &finalPath)
{
    if (finalPath == chosen || !QFileInfo::exists(finalPath))
        return finalPath;
    return ui.AskYesNo(Lang().LANG_ReplaceAppendedName().arg(QDir::toNativeSeparators(finalPath)), AppName()) ? finalPath
                                                                                                         : QString();
}

QString AskOpenPath(IUserInterface &ui)
{
    const auto &lang = Lang();
    const QString path = ui.AskOpenFileName(lang.LANG_0055(), lang.LANG_0016(), DataDirPath());
    if (!path.isEmpty())
        SaveDataDirPath(path);
    return path;
}

QString SafeFileNamePart(const QString &text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        // Separators and the characters no file system on the way accepts in a name; control
        // characters are never wanted in one.
        const bool forbidden = c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c);
        name += forbidden ? QChar(u'_') : c;
    }
    name = name.trimmed();
    // No hidden file, and never "." or "..".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    name = name.trimmed();
    if (name.size() > kSafeFileNameMaxChars)
        name = name.left(kSafeFileNameMaxChars).trimmed();
    // Nothing but replaced characters is no name.
    if (name.count(u'_') == name.size())
        name.clear();
    return name;
}

QString SuggestedFileName(const Class_AllData &allData)
{
    // The recognition name comes from the logger or from a file: outside input.
    const QString name = SafeFileNamePart(allData.HardStatus.INFOMATION_RECOGNITION_NAME());
    const Class_OneData &dates = *allData.RecDate;
    QString date;
    if (dates.size() > 0)
        date = FormatDate(dates.BaseValue(dates.MinIndex()), u"yymmdd_hhnnss");
    if (name.isEmpty())
        return date.isEmpty() ? QStringLiteral("data") : date;
    return date.isEmpty() ? name : name + u'_' + date;
}

bool OpenDataFileFromMenu(IUserInterface &ui)
{
    ui.BeginProgress(1);
    DataFileError error = DataFileError::None;
    qint64 line = 0;
    const bool opened = OpenDataFile(ui, QString(), &error, &line);
    ui.EndProgress();
    // A cancelled dialog is the user's own choice: nothing to report.
    if (!opened && error != DataFileError::NoPath) {
        const QString why = DataFileErrorText(error, line);
        ui.ShowMessage(why.isEmpty() ? Lang().LANG_0057() : Lang().LANG_0057() + u'\n' + why, AppName());
    }
    return opened;
}

int OpenDroppedDataFiles(IUserInterface &ui, const QStringList &paths)
{
    int opened = 0;
    ui.BeginProgress(1);
    for (const QString &path : paths)
        if (!path.isEmpty() && OpenDataFile(ui, path))
            ++opened;
    ui.EndProgress();
    return opened;
}

bool SaveDataFileWithDialog(IUserInterface &ui, Class_AllData &allData)
{
    const QString path = AskSavePath(ui, SuggestedFileName(allData));
    if (path.isEmpty())
        return false;
    if (!SaveDataFile(path, allData)) {
        ui.ShowMessage(WithWriteFailure(Lang().LANG_0058(), path), AppName());
        return false;
    }
    allData.FileSaveFlag = true;
    emit allData.Saved(path);
    ui.FileUsed(path);
    return true;
}
