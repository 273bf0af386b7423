#pragma once

#include <QtGlobal>

// What the tests ask about processes the program started and should have ended.
namespace TestProcesses {

// True when no process pid runs; a zombie counts as gone, since nobody may reap it here.
bool processIsGone(qint64 pid);

} // namespace TestProcesses
