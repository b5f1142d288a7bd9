#pragma once
// What the real-time controller needs of the journal that keeps a run's readings on disk.
// The files layer implements it; the controller is given a way to begin one.

#include <QString>

class IRealTimeJournal
{
public:
    virtual ~IRealTimeJournal() = default;
    // Appends the set's record `record` (1-based); false when the journal gave up (the run
    // goes on in memory).
    virtual bool Append(int record) = 0;
    // Closes the journal at the end of the run; the file stays until the set is saved or dropped.
    virtual void Finish() = 0;
    virtual QString Path() const = 0;
};
