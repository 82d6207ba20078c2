// Which run made a temporary name: every run is recorded in the user's state folder while it lives.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace backup::engine {

// Every temporary name a run makes carries the run's id (TemporaryName). The
// run records itself as an empty file named after its id in
// $XDG_STATE_HOME/Sarvento/runs (else ~/.local/state/Sarvento/runs), holds
// an flock on it for its whole life and removes it at its end. A record that
// nobody locks belongs to a run that was killed: names with its id are
// leftovers. A name with an unknown id, another user's or none at all, may be
// the user's own file and is never removed. The folder lies outside every
// destination, so nothing is written into a destination that a source file
// could collide with. Records of dead runs are dropped after 90 days.
namespace RunRecords {

inline constexpr int IdLength = 8;

// The current run's id; its record is made and locked on the first call.
QByteArray ownId();
// This run leaves names behind that a later run must take for a killed
// run's (a copy whose last time-stamp failed keeps its marker): its record
// stays when the process ends, unlocked, so that it counts as dead.
void keepOwnRecord();
// A new run of the same process begins (the window runs many). A record the
// run before kept is let go now, unlocked, so that this run already takes its
// names for a dead run's; the next ownId() makes a record of its own. A
// record nobody kept simply goes on.
void beginRun();
// Whether `id` names a recorded run of this user that no longer runs.
bool isDead(QByteArrayView id);
// The folder of the records.
QByteArray folder();

} // namespace RunRecords

} // namespace backup::engine
