// Fuzz target of the answer parsers: any answer text for any command code parses or fails
// cleanly, a stored field always holds a value the logger can mean, and a correction pair
// that parses writes back to the same wire text.

#include "app/app_common.h"
#include "device/command_parameter.h"
#include "device/hard_status.h"
#include "device/response_parsers.h"
#include "device/wire_format.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const char *const Codes[] = {"00", "02", "12", "13", "15", "1D", "23", "42", "44", "45", "4A", "47",
                             "49", "50", "52", "7F", "71", "73", "75", "77", "79", "7B", "7D", "99"};

template <typename T>
void InRange(const std::optional<T> &v, T low, T high)
{
    if (v)
        Check(*v >= low && *v <= high);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const char *code = Codes[data[0] % (sizeof Codes / sizeof Codes[0])];
    const int places = data[1] % 6;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), static_cast<qsizetype>(size - 2));
    const QString answer = AnsiToText(bytes);

    Class_HardStatus building;
    building.HARDSTAT_MODEL.Model(data[1] & 0x80 ? 0 : 2);
    building.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Slope_DecimalPlace(places);
    building.HARDSTAT_CORRECTION_VALUE.CV_TEMP().CV_Intercept_DecimalPlace(5 - places);
    Class_HardStatus reference = building;
    const bool ok = ResponseParsers::ParseResponse(QString::fromLatin1(code), answer, building, reference);

    InRange(building.HARDSTAT_STATE_OF_OPERATION, 4, 6);
    InRange(building.HARDSTAT_STATE_OF_RESERVATION, 7, 8);
    InRange(building.HARDSTAT_STATE_OF_BATTERY, 9, 10);
    InRange(building.HARDSTAT_STATE_OF_RECODE, 11, 12);
    InRange(building.HARDSTAT_REC_INTERVAL_VAL, 1, 255);
    InRange(building.HARDSTAT_REC_INTERVAL_UNIT, 0, 1);
    InRange(building.HARDSTAT_RESERVE_REC_INTERVAL_VAL, 1, 255);
    InRange(building.HARDSTAT_INTERVAL_OF_REC_DATA_VAL, 1, 255);
    // The laps as the logger reports them (two hex digits); one-time recording has none.
    InRange(building.HARDSTAT_LOOP_COUNT, 0, 255);
    if (building.HARDSTAT_REC_MODE_RECORDED == StatusCode::ONE_TIME && QLatin1String(code) == QLatin1String("44"))
        Check(building.HARDSTAT_LOOP_COUNT == 0);
    InRange(building.HARDSTAT_REC_MEMORY_POINTER, 0, 65535);
    InRange(building.HARDSTAT_REC_MODE_RECORDED, 13, 14);
    InRange(building.HARDSTAT_REC_MODE_NOW_SETTING, 13, 14);
    InRange(building.HARDSTAT_DOWNLOAD_FLAG, 15, 16);
    InRange(building.INFOMATION_COUNT_OF_INTERNAL_BATTERY, 0, 65535);
    Check(building.MeasureMode >= 0 && building.MeasureMode <= 2);
    if (building.HARDSTAT_RECOGNITION_NAME)
        Check(building.HARDSTAT_RECOGNITION_NAME->size() == 4);
    if (!ok)
        Check(!building.HARDSTAT_VERSION_VAL || QLatin1String(code) != QLatin1String("00"));

    // A parsed temperature pair goes back out as the same 8 hex digits.
    if (ok && QLatin1String(code) == QLatin1String("7D")) {
        QString wire = ResponseParsers::AnswerData(answer);
        wire.remove(QLatin1Char('\r'));
        wire.remove(QLatin1Char(' '));
        const Class_CV_One &t = building.HARDSTAT_CORRECTION_VALUE.CV_TEMP();
        Check(WireFormat::FixedField(t.CV_Slope, t.CV_Slope_DecimalPlace())
                  + WireFormat::FixedField(t.CV_Intercept, t.CV_Intercept_DecimalPlace())
              == wire.toUpper());
    }
    // Display texts of whatever was stored never fail.
    (void)building.INFOMATION_STATE_OF_OPERATION();
    (void)building.INFOMATION_REC_INTERVAL();
    (void)building.INFOMATION_RESERVATION_START_DATE();
    (void)building.INFOMATION_REC_START_DATE();
    return 0;
}
