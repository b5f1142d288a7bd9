/*
 * Turns the logger's download answers into two raw word series. DecodeKind gathers the data piece
 * of every answer for one command code into one comma-separated text. DecodeRecords splits that
 * text into 4- or 8-digit hex records, and RingOrdered rotates a wrapped ring so the oldest point
 * comes first. Decoding goes into a fresh set that reaches the caller's series only when every
 * step has passed.
 */
#include "device/download_decoder.h"

#include "data/sensor_data.h"
#include "device/command_parameter.h"
#include "device/wire_format.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace DownloadDecoder {

namespace {

// Reads up to four hex digits, so a word is 0..65535; an empty piece or any non-hex character
// fails and leaves value untouched.
bool HexWord(QStringView s, int &value)
{
    if (s.isEmpty() || s.size() > 4)
        return false;
    int v = 0;
    for (QChar c : s) {
        const int d = WireFormat::HexDigit(c.unicode());
        if (d < 0)
            return false;
        v = v * 16 + d;
    }
    value = v;
    return true;
}

// values at positions pointer+1..max, then 1..pointer.
std::shared_ptr<Class_OneData> RingOrdered(const Class_OneData &series, int pointer, int max)
{
    // With pointer 3, max 5 and five stored values, the output order is 4, 5, 1, 2, 3; indexes
    // beyond the series' size are skipped.
    auto out = std::make_shared<Class_OneData>(series.SUB_DATA_KIND().value_());
    for (int i = pointer + 1; i <= max && i <= series.size(); ++i)
        out->AddOneData(series.StoredValue(i));
    for (int i = 1; i <= pointer && i <= series.size(); ++i)
        out->AddOneData(series.StoredValue(i));
    return out;
}

} // namespace

bool DecodeRecords(QStringView records, Class_SensorData &out, int *count)
{
    int n = 0;
    qsizetype start = 0;
    const qsizetype size = records.size();
    while (start < size) {
        // The last record has no comma after it. A trailing comma ends the loop without an empty
        // record, while a leading or doubled comma gives an empty one and fails.
        qsizetype end = records.indexOf(u',', start);
        if (end < 0)
            end = size;
        const QStringView record = records.sliced(start, end - start);
        // One record: 8 hex characters, or 4 for a current record without a second word.
        // An empty piece between two commas is not a record the logger sends.
        if (record.size() != 8 && record.size() != 4)
            return false;
        int first = 0;
        int second = 0;
        if (!HexWord(record.first(4), first))
            return false;
        if (record.size() == 8 && !HexWord(record.sliced(4), second))
            return false;
        out.Data1->AddOneData(first);
        out.Data2->AddOneData(second);
        ++n;
        start = end + 1;
    }
    if (count)
        *count = n;
    return true;
}

bool DecodeKind(const Class_CommandParameter &job, const QString &code, const MemoryLayout &layout,
                Class_SensorData &out)
{
    const QString codeSpace = code + QLatin1Char(' ');
    // One text of every block's records, each block ending in a comma.
    QString text;
    for (int i = 0; i <= job.Count(); ++i) {
        const auto command = job.Items(i);
        if (command->OutComNumber != code)
            continue;
        const QString &answer = command->InCommand_STR;
        if (!answer.contains(codeSpace) || !answer.contains(QLatin1Char('\r')))
            return false;
        // The second space-separated piece, cut before its first carriage return.
        const QStringList pieces = answer.split(QLatin1Char(' '));
        if (pieces.size() < 2)
            return false;
        QStringView data(pieces[1]);
        const qsizetype cr = data.indexOf(u'\r');
        if (cr >= 0)
            data = data.first(cr);
        text += data;
        if (!text.endsWith(QLatin1Char(',')))
            text += QLatin1Char(',');
    }
    // Drop the last comma; each remaining piece is a record.
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);

    Class_SensorData decoded;
    int k = 0;
    // No answer text at all gives k = 0, which passes only when the status says nothing is
    // recorded.
    if (!text.isEmpty() && !DecodeRecords(text, decoded, &k))
        return false;
    if (k != layout.recPoint)
        return false;

    // Reordering happens only after the ring has wrapped and the pointer lies inside it.
    if (layout.loopCount > 0 && layout.memoryPointer < layout.recMaxPoint && layout.memoryPointer >= 0) {
        decoded.Data1 = RingOrdered(*decoded.Data1, layout.memoryPointer, layout.recMaxPoint);
        decoded.Data2 = RingOrdered(*decoded.Data2, layout.memoryPointer, layout.recMaxPoint);
    }
    // An empty target takes the decoded series themselves; otherwise their values are appended.
    if (out.Data1->size() == 0 && out.Data2->size() == 0) {
        out.Data1 = decoded.Data1;
        out.Data2 = decoded.Data2;
    } else {
        out.Data1->AddAllData(*decoded.Data1);
        out.Data2->AddAllData(*decoded.Data2);
    }
    return true;
}

} // namespace DownloadDecoder
