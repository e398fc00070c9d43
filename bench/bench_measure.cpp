// Runs a command and writes its wall time, CPU time and peak memory to a
// report file. Plain C++ on purpose: the child's peak memory starts from the
// copy of this process that fork makes, so it must stay small.
//
// Usage: bench_measure REPORT -- COMMAND [ARG]...

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: bench_measure REPORT -- COMMAND [ARG]...\n");
        return 2;
    }
    const double start = now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("bench_measure: fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        std::fprintf(stderr, "bench_measure: %s: %s\n", argv[3], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("bench_measure: wait4");
            return 2;
        }
    }
    const double wall = now() - start;

    FILE* report = std::fopen(argv[1], "w");
    if (!report) {
        std::perror("bench_measure: report");
        return 2;
    }
    std::fprintf(report, "wall_s=%.6f\nuser_s=%.6f\nsys_s=%.6f\ncpu_s=%.6f\nrss_kb=%ld\n", wall,
                 seconds(usage.ru_utime), seconds(usage.ru_stime),
                 seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss);
    std::fclose(report);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
