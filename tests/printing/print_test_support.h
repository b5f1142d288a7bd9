#pragma once
// Helpers of the printing tests: small data sets, a recording user interface, and the PDF
// read back through poppler's pdftotext, pdfinfo and pdftoppm.

#include "app/user_interface.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class Class_AllData;

namespace printtest {

// A download set of `records` records, one a minute from 2024/05/01 10:00:00, with the
// kinds given (values from `value(series, record)`), recognition name ROOM1, model VN480-TH.
std::shared_ptr<Class_AllData> MakeSet(int records, const std::vector<int> &kinds,
                                       double (*value)(int series, int record) = nullptr);

// Answers the save dialog with a preset path and records the messages.
class FakeUi : public SilentUserInterface
{
public:
    QString savePath;
    QStringList messages;
    QStringList titles;
    int saveAsked = 0;
    QString proposedName;

    void ShowMessage(const QString &text, const QString &title) override
    {
        messages << text;
        titles << title;
    }
    QString AskSaveFileName(const QString &, const QString &, const QString &, const QString &fileName) override
    {
        ++saveAsked;
        proposedName = fileName;
        return savePath;
    }
};

// The text of pages first..last (0 = to the end), laid out, compatibility-normalised (the
// CJK font maps some ideographs to radicals, half-width kana to full width).
QString PdfText(const QString &path, int first = 1, int last = 0);
// The text exactly as pdftotext reads it back (no normalisation): each laid-out line with its
// runs of blanks made one, empty lines left out.
QStringList PdfLines(const QString &path, int first = 1, int last = 0);
// Every word pdftotext finds, with its page (1-based) and box in points.
struct PdfWord {
    int page = 0;
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
std::vector<PdfWord> PdfWords(const QString &path);
int PdfPages(const QString &path);
// Page `page` rendered at `dpi`, in RGB.
QImage PdfPage(const QString &path, int page, int dpi);
// Normalised the same way as PdfText, for comparing with texts of the program.
QString Norm(const QString &text);
// Lines of the text that hold nothing but a number (page numbers).
QStringList NumberOnlyLines(const QString &text);
// The record numbers of the text (each followed by its date), ascending: one per record row,
// wherever its block of columns stands.
QStringList RecordLines(const QString &text);

} // namespace printtest
