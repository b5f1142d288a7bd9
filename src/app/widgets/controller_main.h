#pragma once
// The program's start-up: the command line, one instance per user, the main window with the
// device panel, and the files named on the command line.

#include <QStringList>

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

// Runs the program; the exit code.
int RunController(int argc, char **argv);
