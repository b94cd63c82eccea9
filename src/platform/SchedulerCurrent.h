#pragma once
// The process-wide scheduler, held: the form for a hop to the main thread from another thread (a
// keychain answer, a notification posted off the main thread). The main thread may replace the
// scheduler while such a hop runs (each test's end does, and the shutdown): the scheduler the hop
// got stays alive until the task is queued, where Scheduler::instance()'s bare reference could be
// left dangling. On the main thread Scheduler::instance() is the form.

#include "platform/Scheduler.h"

#include <memory>

std::shared_ptr<Scheduler> currentScheduler();
