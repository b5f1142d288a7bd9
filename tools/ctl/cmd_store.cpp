// vn480ctl store: data files into the run store, and a logger's readings over a period out of
// it as one data file.

#include "ctl_command.h"
#include "ctl_files.h"
#include "ctl_options.h"

#include "data/all_data.h"
#include "files/data_file.h"
#include "store/run_store.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace
{

const char *const kStoreDetails =
    "  import FILE... --db URL [--serial S]\n"
    "      writes each data file into the store, each run in one transaction, and prints per file\n"
    "      the run and the number of readings added (0 when it was there already; a later, longer\n"
    "      download of the same run adds only its new readings). --serial names the logger's\n"
    "      bridge serial number (a file does not hold it; unknown is '').\n"
    "  export --db URL [--serial S] [--name N] --from \"YYYY/MM/DD HH:MM\" --to \"YYYY/MM/DD HH:MM\"\n"
    "         --out FILE.csv [--force]\n"
    "      writes one logger's readings over the period (both ends included, across its runs) as\n"
    "      one data file. --serial or --name picks the logger; a name that several loggers had is\n"
    "      refused. An existing file is replaced only with --force.\n"
    "\n"
    "  URL: sqlite:PATH or postgresql://USER@HOST[:PORT]/DBNAME. The PostgreSQL password comes\n"
    "  from PGPASSWORD or ~/.pgpass, never from the command line. Times in files are this\n"
    "  computer's local times; the store holds absolute times.\n";

// Parses the URL and opens the store. The message comes from whichever of the two steps failed,
// and the function returns true only when both succeed.
bool OpenStore(RunStore &store, const QString &url, QTextStream &err)
{
    QString why;
    const auto location = ParseStoreUrl(url, &why);
    if (location && store.Open(*location, &why))
        return true;
    err << "vn480ctl store: " << url << ": " << why << "\n";
    return false;
}

// Positional 0 is the action, so the data files are the ones after it. Each file is opened and
// stored on its own: a failure is reported and counted, and the remaining files are still stored.
// The exit code is 1 if any file failed.
int Import(const CtlArgs &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList files = args.Positional().mid(1);
    if (files.isEmpty())
        return CtlUsageError("store", QStringLiteral("import needs the data files to write"));
    RunStore store;
    if (!OpenStore(store, args.Value(QStringLiteral("--db")), err))
        return 1;
    // The same serial is recorded for every file in this call.
    const QString serial = args.Value(QStringLiteral("--serial"));
    int failures = 0;
    for (const QString &file : files) {
        DataFileError error = DataFileError::None;
        qint64 line = 0;
        // The values as the file holds them: the scaling question is answered No.
        const auto set = OpenDataFileAsWindowDoes(file, false, &error, &line);
        if (!set) {
            err << OpenFailureText(file, error, line) << "\n";
            ++failures;
            continue;
        }
        QString why;
        // The run record takes the set, the serial and the file's absolute path, so a relative
        // argument still records a full path.
        const auto stored =
            store.Store(RunRecordFromSet(*set, serial, QFileInfo(file).absoluteFilePath()), &why);
        if (!stored) {
            err << QDir::toNativeSeparators(file) << ": not stored: " << why << "\n";
            ++failures;
            continue;
        }
        out << QDir::toNativeSeparators(file) << ": run " << stored->runId << (stored->newRun ? " (new)" : "")
            << ", " << stored->readingsAdded << " readings added\n";
        // Flushed after each file, so each result appears as soon as that file is stored.
        out.flush();
    }
    return failures ? 1 : 0;
}

int Export(const CtlArgs &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Only the action is allowed as a positional, and the first extra one is named.
    if (args.Positional().size() > 1)
        return CtlUsageError("store",
                             QStringLiteral("unexpected argument \"%1\"").arg(args.Positional().at(1)));
    StoreExportFilter filter;
    if (args.Has(QStringLiteral("--serial")))
        filter.serial = args.Value(QStringLiteral("--serial"));
    if (args.Has(QStringLiteral("--name")))
        filter.name = args.Value(QStringLiteral("--name"));
    // At least one of --serial and --name must be given. Both together are passed on in the
    // filter.
    if (!filter.serial && !filter.name)
        return CtlUsageError("store", QStringLiteral("export needs --serial or --name to pick the logger"));
    // --from and --to are parsed by the same loop. A missing option gives the message without the
    // ", not ..." part.
    for (const char *option : {"--from", "--to"}) {
        const QString name = QString::fromLatin1(option);
        const auto minute = CtlMinute(args.Value(name));
        if (!minute)
            return CtlUsageError(
                "store", QStringLiteral("%1 needs a date and time \"YYYY/MM/DD HH:MM\"%2")
                             .arg(name, args.Has(name) ? QStringLiteral(", not \"%1\"").arg(args.Value(name))
                                                       : QString()));
        (name == QLatin1String("--from") ? filter.from : filter.to) = *minute;
    }
    // Equal times are allowed: both ends are included, so --from and --to at the same minute
    // export that one minute.
    if (filter.to < filter.from)
        return CtlUsageError("store", QStringLiteral("--to is before --from"));
    if (args.Value(QStringLiteral("--out")).isEmpty())
        return CtlUsageError("store", QStringLiteral("export needs --out FILE.csv"));
    // The existence check and the save both use the path after WithDataFileExtension, not the raw
    // --out text.
    const QString path = WithDataFileExtension(args.Value(QStringLiteral("--out")));
    // Checked before the store is opened, so a refused --out never connects to the store.
    if (QFileInfo::exists(path) && !args.Has(QStringLiteral("--force"))) {
        err << "vn480ctl store: " << QDir::toNativeSeparators(path)
            << " exists; give --force to replace it\n";
        return 1;
    }
    RunStore store;
    if (!OpenStore(store, args.Value(QStringLiteral("--db")), err))
        return 1;
    QString why;
    const auto readings = store.Export(filter, &why);
    if (!readings) {
        err << "vn480ctl store: " << why << "\n";
        return 1;
    }
    // An empty period writes no file and exits 1 instead of saving an empty data file.
    if (readings->times.empty()) {
        err << "vn480ctl store: the store holds no readings of that logger in the period; no file was "
               "written\n";
        return 1;
    }
    const auto set = SetFromReadings(*readings);
    if (!SaveDataFile(path, *set, &why)) {
        err << SaveFailureText(path, why) << "\n";
        return 1;
    }
    // Reports the saved path, the record count and the first and last record dates of the new set.
    out << QDir::toNativeSeparators(path) << ": " << set->size() << " records, "
        << set->INFOMATION_REC_HEAD_DATE() << " to " << set->INFOMATION_REC_END_DATE() << "\n";
    return 0;
}

// Parses one option set shared by both actions, with the action as the first positional.
int RunStoreCommand(const QStringList &argsIn)
{
    CtlArgs args;
    QString why;
    if (!args.Parse(argsIn,
                    {{QStringLiteral("--db"), true},
                     {QStringLiteral("--serial"), true},
                     {QStringLiteral("--name"), true},
                     {QStringLiteral("--from"), true},
                     {QStringLiteral("--to"), true},
                     {QStringLiteral("--out"), true},
                     {QStringLiteral("--force")}},
                    &why))
        return CtlUsageError("store", why);
    const QString action = args.Positional().value(0);
    if (action != QLatin1String("import") && action != QLatin1String("export"))
        return CtlUsageError("store",
                             action.isEmpty()
                                 ? QStringLiteral("say import or export")
                                 : QStringLiteral("unknown action \"%1\"; say import or export").arg(action));
    // Missing or bad --db is a usage error here. Open failures come later from OpenStore with exit
    // 1.
    if (args.Value(QStringLiteral("--db")).isEmpty())
        return CtlUsageError(
            "store",
            QStringLiteral(
                "--db needs the store's location (sqlite:PATH or postgresql://USER@HOST[:PORT]/DBNAME)"));
    QString location;
    // On failure ParseStoreUrl writes its reason into `location`, which then serves as the usage
    // message.
    if (!ParseStoreUrl(args.Value(QStringLiteral("--db")), &location))
        return CtlUsageError("store", location);
    if (action == QLatin1String("import")) {
        // Import refuses the export-only options. --serial is allowed for both actions.
        for (const char *option : {"--name", "--from", "--to", "--out", "--force"}) {
            if (args.Has(QString::fromLatin1(option)))
                return CtlUsageError("store",
                                     QStringLiteral("%1 belongs to export").arg(QString::fromLatin1(option)));
        }
        return Import(args);
    }
    return Export(args);
}

} // namespace

// Registers "store" with its usage line, its handler and kStoreDetails as the help text.
VN480_CTL_COMMAND_DETAILS(
    store, "store", "store import|export ... --db URL   data files into the run store, a period out of it",
    RunStoreCommand, kStoreDetails);
