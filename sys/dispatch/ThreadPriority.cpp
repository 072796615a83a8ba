#include "sys/dispatch/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace jovra {

std::string threadNameFor(const std::string& label) {
    std::string name = label;
    if (name.size() > 15) {
        const auto dot = name.find_last_of('.');
        if (dot != std::string::npos && dot + 1 < name.size()) name = name.substr(dot + 1);
    }
    if (name.size() > 15) name.resize(15);
    return name;
}

void configureCurrentThread(const std::string& name, QueuePriority priority) {
    pthread_setname_np(pthread_self(), threadNameFor(name).c_str());

    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    switch (priority) {
    case QueuePriority::utility: setpriority(PRIO_PROCESS, tid, 5); break;
    case QueuePriority::normal: break;
    case QueuePriority::userInitiated: setpriority(PRIO_PROCESS, tid, -5); break;
    case QueuePriority::userInteractive: {
        // Real-time scheduling when the user may have it, else the best nice value
        // we are allowed. Either may fail; the work then simply runs at normal priority.
        sched_param param{};
        param.sched_priority = 10;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) setpriority(PRIO_PROCESS, tid, -10);
        // Wake at the deadline, not up to 50 µs later (the default slack).
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        break;
    }
    }
}

}  // namespace jovra
