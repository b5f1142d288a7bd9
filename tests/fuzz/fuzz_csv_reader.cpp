// Fuzz target of the data file reader: any bytes either read into a consistent set or
// fail cleanly; a set that was read is written and read again to the same shape.

#include "app/lang.h"
#include "data/all_data.h"
#include "files/data_file.h"

#include <QByteArrayView>
#include <QDir>
#include <QSettings>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckConsistent(const Class_AllData &set)
{
    const int n = set.size();
    Check(set.DataType->size() == n);
    Check(set.DataValueCount() >= 1);
    for (int i = 1; i <= set.DataValueCount(); ++i) {
        const auto s = set.DataValue(i);
        Check(s && s->size() == n);
        Check(s->MinimumDigit() >= -10 && s->MinimumDigit() <= -2);
        if (n > 0) {
            (void)s->ConvertedMaxValue();
            (void)s->ConvertedMinValue();
        }
    }
    (void)set.INFOMATION_REC_HEAD_DATE();
    (void)set.GetDataFormCaption();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Keep the saved scalings read by the kinds away from the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir::tempPath() + QStringLiteral("/vn480-fuzz-settings"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    DataFileError error = DataFileError::None;
    const auto set = ParseDataFile(QByteArrayView(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)),
                                   QStringLiteral("fuzz.csv"), &error);
    Check(set ? error == DataFileError::None : error != DataFileError::None);
    if (!set)
        return 0;
    CheckConsistent(*set);

    const QByteArray written = WriteDataFileBytes(*set);
    // An information text that itself holds both header titles is taken for the header on
    // reading; only then may the written file not read back.
    const QString &numberTitle = Lang().Lang_REC_NUMBER_NAME();
    const QString &dateTitle = Lang().Lang_REC_DATE_NAME();
    const Class_HardStatus &st = set->HardStatus;
    for (const QString &text : {st.INFOMATION_RECOGNITION_NAME(), st.HARDSTAT_MODEL.HARDSTAT_NAME()})
        if (text.contains(numberTitle) && text.contains(dateTitle))
            return 0;
    DataFileError againError = DataFileError::None;
    const auto again = ParseDataFile(written, QStringLiteral("again.csv"), &againError);
    Check(again != nullptr);
    Check(again->size() == set->size());
    Check(again->DataValueCount() == set->DataValueCount());
    return 0;
}
