#include "shell/controller_main.h"

#include "app/app_common.h"
#include "app/user_interface.h"
#include "device/logger_session.h"
#include "shell/app_pictures.h"
#include "shell/main_form.h"
#include "shell/qt_user_interface.h"
#include "shell/single_instance.h"
#include "data/all_data.h"
#include "operations/device_operations.h"
#include "operations/real_time_window.h"
#include "platform/bridge_driver.h"
#include "platform/termination_signals.h"
#include "views/ui_metrics.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <memory>

ControllerCommandLine ParseControllerCommandLine(const QStringList &arguments)
{
    ControllerCommandLine line;
    bool onlyFiles = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (!onlyFiles && a == QLatin1String("--")) {
            onlyFiles = true;
        } else if (!onlyFiles && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            line.help = true;
        } else if (!onlyFiles && (a == QLatin1String("--version") || a == QLatin1String("-v"))) {
            line.version = true;
        } else if (!onlyFiles && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // Options of the window system (-platform, -style, ...) are taken by Qt itself.
            if (line.error.isEmpty())
                line.error = a;
        } else {
            line.files << a;
        }
    }
    return line;
}

QString ControllerHelpText()
{
    return QStringLiteral(
        "Usage: vn480-controller [OPTION]... [FILE.csv]...\n"
        "Set up, download and view VN480-TH temperature, humidity and current data loggers.\n"
        "\n"
        "Shows the main window with the device panel, which finds a logger on its USB bridge as\n"
        "soon as it is plugged in. Each FILE (a CSV data file saved by this program) opens in a\n"
        "data window of its own.\n"
        "\n"
        "Only one controller runs per user: started again with files, it hands them to the\n"
        "running one, which comes to the front; started again without files, it ends at once.\n"
        "\n"
        "Options:\n"
        "  -h, --help       display this help and exit\n"
        "  -v, --version    output version information and exit\n"
        "\n"
        "The temperature unit, the window sizes and positions and the last data folder are\n"
        "kept in the per-user settings store (~/.config/\"VN480-TH Controller\").\n");
}

QString ControllerVersionText()
{
    return QStringLiteral("vn480-controller (%1) %2\n").arg(AppName(), AppVersionText());
}

namespace {

QStringList RawArguments(int argc, char **argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

QTranslator *InstallQtTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

int RunController(int argc, char **argv)
{
    // Help and version work without a display (the manual page is made from them).
    const ControllerCommandLine early = ParseControllerCommandLine(RawArguments(argc, argv));
    if (early.help) {
        std::fputs(ControllerHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (early.version) {
        std::fputs(ControllerVersionText().toLocal8Bit().constData(), stdout);
        return 0;
    }

    UsePrivateRuntimeFolderWhenUnset();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vn480-controller"));
    QApplication::setDesktopFileName(QStringLiteral("vn480-controller"));
    // Qt has taken its own options out of the arguments now.
    const ControllerCommandLine line = ParseControllerCommandLine(QApplication::arguments());
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "vn480-controller: unknown option %s\nTry 'vn480-controller --help'.\n",
                     line.error.toLocal8Bit().constData());
        return 2;
    }

    SingleInstance instance;
    if (!instance.TryBecomePrimary()) {
        // Another controller runs: it gets the files; without files this one just ends.
        if (!line.files.isEmpty() && !instance.SendToPrimary(line.files)) {
            std::fprintf(stderr, "vn480-controller: the running controller did not answer\n");
            return 1;
        }
        return 0;
    }

    InstallQtTranslations();
    InstallUiFontSubstitutes();
    QApplication::setFont(UiFont(9));
    QApplication::setWindowIcon(AppIcon());

    int code = 0;
    {
        // The window's logger; what it shows goes to the window's user interface.
        QtUserInterface ui;
        LoggerSession session(ui);
        MainForm main(session);
        ui.SetMainForm(&main);
        // The command engine and a fresh status record; the logger is not connected yet.
        session.Initialize();
        main.show();
        main.ShowDevicePanel();
        // The panel's recording, single-setting and real-time operations; real-time runs and
        // the runs recovered from their journals open in this window's data windows.
        DeviceOperations operations(session, main.Panel());
        BindDataWindows(operations, [&main](std::shared_ptr<Class_AllData> data) { return main.NewDataWindow(std::move(data)); });
        session.SetDeviceConnected(0);
        ui.RedrawPanel();

        QObject::connect(&instance, &SingleInstance::FilesReceived, &main, [&main](const QStringList &paths) {
            main.BringToFront();
            main.OpenFilesFromOutside(paths);
        });
        QObject::connect(&main, &MainForm::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        // A session that ends (or an interrupt) closes the window the ordinary way, so unsaved
        // data is asked about and the layout is kept.
        TerminationSignals terminate({SIGTERM, SIGINT, SIGHUP});
        QObject::connect(&terminate, &TerminationSignals::Arrived, &main, [&main] { main.close(); });
        if (!line.files.isEmpty())
            QTimer::singleShot(0, &main, [&main, files = line.files] { main.OpenFilesFromOutside(files); });

        code = QApplication::exec();
        session.Shutdown();
    }
    return code;
}
