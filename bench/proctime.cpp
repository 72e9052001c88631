// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one command and prints "wall-microseconds peak-kilobytes
// cpu-microseconds" for its whole process. The shell's date and
// /usr/bin/time each cost a fork and an exec around the timed one, a few
// milliseconds that swamp a command as short as a snapshot conversion; here
// the clock is read right around the fork and the wait.
//
// usage: bench_proctime COMMAND [ARGS...]   (its output goes to /dev/null)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace {

long long NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

long long Microseconds(const timeval& t) { return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec; }

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) return 2;
    long long start = NowMicroseconds();
    pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return 2;
    long long wall = NowMicroseconds() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed (status %d):", status);
        for (int i = 1; i < argc; ++i) std::fprintf(stderr, " %s", argv[i]);
        std::fprintf(stderr, "\n");
        return 1;
    }
    std::printf("%lld %ld %lld\n", wall, usage.ru_maxrss, Microseconds(usage.ru_utime) + Microseconds(usage.ru_stime));
    return 0;
}
