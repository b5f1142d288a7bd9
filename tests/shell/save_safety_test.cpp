// The program's own windows and dialogs around saving: the save dialog's extension and its
// replace question, a window that is saving, and sets that are written, read and grown
// without letting other events run in between (a close, an unplug or a timer cannot reach
// them half done).

#include "shell_fixture.h"

#include "app/app_common.h"
#include "app/daydate.h"
#include "app/lang.h"
#include "app/user_interface.h"
#include "device/real_time.h"
#include "files/data_file.h"
#include "operations/real_time_window.h"
#include "views/data_form.h"
#include "views/data_view_fixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

namespace {

using data_view_test::MakeDownload;

// Hands every modal dialog that comes up to `act`, once each, while it lives.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QWidget *)> act) : act_(std::move(act))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == last_)
                return;
            last_ = modal;
            act_(modal);
        });
        timer_.start();
    }

private:
    std::function<void(QWidget *)> act_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

class SaveSafety : public ShellFixture
{
};

// A name typed without its extension gets the filter's before the dialog looks for a file to
// replace: the replace question covers keep.csv, and No leaves it as it was.
TEST_F(SaveSafety, ANameWithoutItsExtensionIsAskedAboutBeforeReplacing)
{
    QTemporaryDir dir;
    const QString keep = dir.filePath(QStringLiteral("keep.csv"));
    {
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    auto set = MakeDownload(5);
    DataForm *form = main_->NewDataWindow(set);
    ASSERT_TRUE(form);
    QStringList suffixes, questions;
    ModalDriver driver([&](QWidget *w) {
        if (auto *d = qobject_cast<QFileDialog *>(w)) {
            suffixes << d->defaultSuffix();
            if (!questions.isEmpty()) {
                d->reject();
                return;
            }
            TypeFileName(d, dir.filePath(QStringLiteral("keep")));
            QMetaObject::invokeMethod(d, &QDialog::accept, Qt::QueuedConnection);
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            questions << box->text();
            // No: back in the dialog, which is then given up.
            box->button(QMessageBox::No)->click();
        }
    });
    EXPECT_EQ(form->FileSave(), DataForm::SaveResult::Cancelled);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("keep.csv"))) << questions[0].toStdString();
    QFile f(keep);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_FALSE(set->FileSaveFlag);

    // The print file's dialog does the same with its own extension.
    suffixes.clear();
    ModalDriver cancel([&](QWidget *w) {
        if (auto *d = qobject_cast<QFileDialog *>(w)) {
            suffixes << d->defaultSuffix();
            d->reject();
        }
    });
    EXPECT_TRUE(ui_->AskSaveFileName(QStringLiteral("print"), QStringLiteral("PDF (*.pdf)"), dir.path(),
                                     QStringLiteral("x.pdf"))
                    .isEmpty());
    EXPECT_EQ(suffixes, QStringList{QStringLiteral("pdf")});
}

// While the save's dialog is open, the window refuses to close (the main window's 終了 or a
// signal) and refuses a second save; the save then goes on.
TEST_F(SaveSafety, AWindowThatIsSavingRefusesACloseAndASecondSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.csv"));
    auto set = MakeDownload(50);
    QPointer<DataForm> form = main_->NewDataWindow(set);
    ASSERT_TRUE(form);
    int fileDialogs = 0;
    QStringList boxes;
    bool closedWhileSaving = true;
    DataForm::SaveResult second = DataForm::SaveResult::Saved;
    ModalDriver driver([&](QWidget *w) {
        if (auto *d = qobject_cast<QFileDialog *>(w)) {
            if (++fileDialogs > 1) {
                d->reject();
                return;
            }
            closedWhileSaving = form->close();
            second = form->FileSave();
            EXPECT_FALSE(main_->close());
            TypeFileName(d, path);
            QMetaObject::invokeMethod(d, &QDialog::accept, Qt::QueuedConnection);
        } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
            boxes << box->text();
            box->button(box->buttons().contains(box->button(QMessageBox::No)) ? QMessageBox::No : QMessageBox::Ok)->click();
        }
    });
    EXPECT_EQ(form->FileSave(), DataForm::SaveResult::Saved);
    EXPECT_FALSE(closedWhileSaving);
    EXPECT_EQ(second, DataForm::SaveResult::Cancelled);
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(set->FileSaveFlag);
    auto back = ReadDataFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 50);
    EXPECT_TRUE(main_->isVisible());
}

// Writing and reading a set let no other event run: a timer that would close a window or end
// a run waits until the set is whole.
TEST_F(SaveSafety, NoEventRunsWhileASetIsWrittenOrRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    auto set = MakeDownload(20000);
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
    beat.start(0);
    ASSERT_TRUE(SaveDataFile(path, *set));
    EXPECT_EQ(ticks, 0) << "events ran inside the write";
    auto back = ReadDataFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 20000);
    EXPECT_EQ(ticks, 0) << "events ran inside the read";
    RunEventsUntil([&] { return ticks > 0; }, 1000);
    EXPECT_GT(ticks, 0);
}

// The logger pulled out at the moment a reading is added: the end waits until the reading is
// in, and then asks once about the whole set.
TEST_F(SaveSafety, ARunEndedWhileAReadingIsAddedEndsAfterIt)
{
    Class_RealTime controller(*session_);
    session_->SetRealTimeController(&controller);
    controller.SetWindowFactory([&](std::shared_ptr<Class_AllData> data) -> std::unique_ptr<IRealTimeWindow> {
        DataForm *form = main_->NewDataWindow(std::move(data));
        return form ? std::make_unique<DataFormRealTimeWindow>(form, controller) : nullptr;
    });
    controller.RealStart(QStringLiteral("2秒"), false);
    // 999 readings at once, then the one that makes a thousand values in each series.
    auto first = MakeDownload(999);
    first->DataFormType(DataFormTypeCode::RealTime);
    controller.DataAdd_(first);
    ASSERT_EQ(controller.Data()->size(), 999);

    QStringList questions;
    ModalDriver driver([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            questions << box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    bool ended = false;
    int sizeAtEnd = 0;
    QTimer::singleShot(0, main_.get(), [&] {
        sizeAtEnd = controller.Data() ? controller.Data()->size() : -1;
        session_->RealEnd();
        ended = true;
    });
    auto last = MakeDownload(1);
    last->RecDate->ChangeBaseValue(1, controller.Data()->RecDate->StoredValue(999) + kMinuteDays);
    controller.DataAdd_(last);
    EXPECT_FALSE(ended) << "the end ran inside the reading";
    EXPECT_EQ(controller.Data()->size(), 1000);
    ASSERT_TRUE(RunEventsUntil([&] { return ended; }, 10000));
    EXPECT_EQ(sizeAtEnd, 1000);
    EXPECT_EQ(controller.Status_(), 0);
    EXPECT_EQ(questions.size(), 1);
    ASSERT_EQ(DataWindows().size(), 1);
    auto *form = qobject_cast<DataForm *>(DataWindows().front());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->BaseData()->size(), 1000);
    EXPECT_EQ(form->BaseData()->DataValue(1)->size(), 1000);
    session_->SetRealTimeController(nullptr);
    form->BaseData()->FileSaveFlag = true;
    form->close();
}

} // namespace
