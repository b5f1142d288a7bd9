// The mapping report read back through pdftotext: the period and settle time, the limits,
// the table, hot spot, cold spot and spread, then the overlaid graph, in that order.

#include "print_test_support.h"

#include "data/all_data.h"
#include "data/data_kind.h"
#include "views/compare_form.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Builds one logger's recorded set with a single Celsius series recorded every 60 seconds. It
// starts startSeconds after 10:00 on a fixed day and takes one record per minute. The set is
// paired with a /data/<lowercase name>.csv path and with the name itself.
ComparisonInput Logger(const QString &name, int startSeconds, const std::vector<double> &temps)
{
    auto set = std::make_shared<Class_AllData>();
    set->HardStatus.HARDSTAT_REC_INTERVAL_VAL = 60;
    set->HardStatus.HARDSTAT_REC_INTERVAL_UNIT = StatusCode::SECOND;
    set->HardStatus.HARDSTAT_RECOGNITION_NAME = name;
    set->DataValueAdd(std::make_shared<Class_OneData>(DataKindCode::TempC));
    for (std::size_t i = 0; i < temps.size(); ++i) {
        // The date is a day serial plus fractions of a day. 10/24 is 10:00, and each record adds
        // 60/86400. For SOUTH (start 30), record i = 5 falls at 10:05:30.
        set->RecDate->AddOneData(45413.0 + 10.0 / 24 + (startSeconds + static_cast<double>(i) * 60) / 86400);
        set->DataType->AddOneData(i == 0 ? 1 : 0);
        set->DataValue(1)->AddOneData(temps[i]);
    }
    return {set, QStringLiteral("/data/") + name.toLower() + QStringLiteral(".csv"), name};
}

TEST(ComparisonReport, HoldsTheFiguresInTheirOrder)
{
    // The report is read back through the external pdftotext tool, so without it the test is
    // skipped instead of failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    CompareForm form;
    form.resize(1200, 800);
    // NORTH peaks at 9 (10:03) and SOUTH dips to 2 (10:04:30), both inside the period. This gives
    // the hot spot 9.00, the cold spot 2.00 and the spread 9 - 2 = 6.00 expected below. With
    // limits 2.5 and 8, both values are outside, hence the failing verdict.
    form.SetLoggers({Logger(QStringLiteral("NORTH"), 0, {5, 6, 7, 9, 6, 5}), Logger(QStringLiteral("SOUTH"), 30, {3, 4, 4, 3, 2, 3})});
    form.LowEdit()->setText(QStringLiteral("2.5"));
    form.HighEdit()->setText(QStringLiteral("8"));
    // The settle time is typed with the Japanese minute unit. The report shows it back as 0日
    // 00:01:00.
    form.SettleEdit()->setText(QStringLiteral("1分"));
    ASSERT_TRUE(form.Recompute());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("mapping.pdf"));
    QString reason;
    ASSERT_TRUE(form.SaveReportPdf(pdf, &reason)) << reason.toStdString();
    const QString text = printtest::PdfText(pdf);
    // From 10:00:30 (both running) plus a minute of settling, to SOUTH's last at 10:05:30.
    const QStringList inOrder{QStringLiteral("ロガー比較報告"),
                              QStringLiteral("期間: 2024/05/01 10:01:30 〜 2024/05/01 10:05:00"),
                              QStringLiteral("安定待ち時間: 0日 00:01:00"),
                              QStringLiteral("上限: 8"),
                              QStringLiteral("下限: 2.5"),
                              QStringLiteral("NORTH"),
                              QStringLiteral("SOUTH"),
                              QStringLiteral("不合格"),
                              QStringLiteral("ホットスポット: NORTH (north.csv) 最高 9.00"),
                              QStringLiteral("コールドスポット: SOUTH (south.csv) 最低 2.00"),
                              QStringLiteral("最大差: 6.00"),
                              QStringLiteral("判定: 不合格あり"),
                              QStringLiteral("温度")};
    // Each part is searched from where the previous one was found, so the parts must appear in
    // this order. at stays on the found start, not past it, so a part may also begin at the same
    // place as the one before.
    qsizetype at = 0;
    for (const QString &part : inOrder) {
        const qsizetype found = text.indexOf(part, at);
        ASSERT_GE(found, 0) << part.toStdString() << " after " << at << " in\n" << text.toStdString();
        at = found;
    }
}

} // namespace
