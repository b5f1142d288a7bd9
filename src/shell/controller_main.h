#pragma once
// The program's start-up: the command line, one instance per user, the main window with the
// device panel, and the files named on the command line.

#include <QStringList>

class QTranslator;

struct ControllerCommandLine
{
    bool help = false;
    bool version = false;
    QString error;      // an unknown option
    QStringList files;  // data files to open
};

ControllerCommandLine ParseControllerCommandLine(const QStringList &arguments);
QString ControllerHelpText();
QString ControllerVersionText();

// Loads Qt's own Japanese texts (standard buttons, file dialogs, window and text-box menus)
// into the running application; the installed translator, or null when the translation is
// not there (the standard texts then stay English).
QTranslator *InstallQtTranslations();

// Runs the program; the exit code.
int RunController(int argc, char **argv);
