/*
 * Builds a fixed-size chooser with three buttons, each of which records its own code (1, 2 or 0)
 * and closes the dialog. GetScalingFileType runs it modally and returns that code. showEvent
 * resets the code to 0 on every showing, so any other way out leaves 0.
 */
#include "views/form_scaling_file_type.h"

#include "app/lang.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QPushButton>

Form_ScalingFileType::Form_ScalingFileType(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    const auto &lang = Lang();
    setObjectName(QStringLiteral("Form_ScalingFileType"));
    setWindowTitle(lang.LANG_SelectSaveData());
    setAccessibleName(lang.LANG_SelectSaveData());
    setWindowIcon(QApplication::windowIcon());
    setFont(UiFont(9));
    setFixedSize(TwipsX(this, 2430), TwipsY(this, 1575));
    auto make = [this](const QString &name, const QString &caption, double x, double y, double w, double h, int result) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAccessibleName(caption);
        // With autoDefault off, a focused button does not become the dialog's default button.
        b->setAutoDefault(false);
        b->setGeometry(TwipsX(this, x), TwipsY(this, y), TwipsX(this, w), TwipsY(this, h));
        // Each lambda captures its own button's code; all three buttons end the dialog through
        // Choose.
        connect(b, &QPushButton::clicked, this, [this, result] { Choose(result); });
        return b;
    };
    before_ = make(QStringLiteral("Command_Before"), lang.LANG_OriginalData(), 120, 120, 2175, 375, 1);
    after_ = make(QStringLiteral("Command_After"), lang.LANG_ConvertedData(), 120, 600, 2175, 375, 2);
    cancel_ = make(QStringLiteral("Command_Cancel"), lang.LANG_Cancel(), 960, 1200, 1335, 255, 0);
}

void Form_ScalingFileType::showEvent(QShowEvent *e)
{
    // Whatever ends the dialog without a choice (close box, Escape) leaves 0.
    result_ = 0;
    QDialog::showEvent(e);
}

void Form_ScalingFileType::Choose(int result)
{
    result_ = result;
    // The cancel button also accepts, so exec() returns the same code for every button; callers
    // read result_ instead.
    accept();
}

int Form_ScalingFileType::GetScalingFileType(QWidget *parent)
{
    Form_ScalingFileType dialog(parent);
    dialog.exec();
    // Result() and not exec(): exec only tells whether the dialog was accepted, which all three
    // buttons do.
    return dialog.Result();
}
