// How fast the airport index reads apt.dat, next to grep and a line count on the
// same file in the same run, and how much memory the published index keeps.
// The file is read once first so that every reader finds it in the page cache.
//
//   apt_index_throughput FILE [runs=3]
#include <malloc.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AptIndex.h"

namespace {

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

double timeCommand(const std::string& command, std::string* output) {
    const double t0 = now();
    FILE* p = popen(command.c_str(), "r");
    char buf[256];
    output->clear();
    while (p && std::fgets(buf, sizeof buf, p)) *output += buf;
    if (p) pclose(p);
    while (!output->empty() && output->back() == '\n') output->pop_back();
    return now() - t0;
}

long residentKb() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: apt_index_throughput FILE [runs=3]\n");
        return 64;
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const double mb = static_cast<double>(st.st_size) / 1e6;
    std::string out;
    timeCommand("cat '" + path + "' > /dev/null", &out);  // into the page cache

    std::vector<double> index, grep, lines;
    std::size_t airports = 0, runways = 0;
    for (int i = 0; i < runs; ++i) {
        apt::Index idx;
        const double t0 = now();
        if (!idx.read(path.c_str())) return 1;
        index.push_back(now() - t0);
        airports = idx.airports.size();
        runways = idx.runways.size();
        grep.push_back(timeCommand("grep -c '^100 ' '" + path + "'", &out));
    }
    const std::string grepCount = out;
    for (int i = 0; i < runs; ++i) lines.push_back(timeCommand("wc -l < '" + path + "'", &out));

    // Memory the published index keeps: heap in use and resident size, before the
    // read and after it, with the index alive and its read buffer released.
    malloc_trim(0);
    const std::size_t heapBefore = mallinfo2().uordblks;
    const long rssBefore = residentKb();
    auto* kept = new apt::Index;
    kept->read(path.c_str());
    malloc_trim(0);
    const std::size_t heapAfter = mallinfo2().uordblks;
    const long rssAfter = residentKb();

    auto best = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("file: %s, %.1f MB; index: %zu airports, %zu runways; grep -c '^100 ': %s\n", path.c_str(), mb,
                airports, runways, grepCount.c_str());
    std::printf("apt::Index::read   median %.3f s  %7.1f MB/s  (best %.1f MB/s)\n", median(index), mb / median(index),
                mb / best(index));
    std::printf("grep -c '^100 '    median %.3f s  %7.1f MB/s  (best %.1f MB/s)\n", median(grep), mb / median(grep),
                mb / best(grep));
    std::printf("wc -l              median %.3f s  %7.1f MB/s  (best %.1f MB/s)\n", median(lines), mb / median(lines),
                mb / best(lines));
    std::printf("memory kept by the index: heap %+.2f MB, resident %+.2f MB (airports %zu B + runways %zu B)\n",
                (static_cast<double>(heapAfter) - static_cast<double>(heapBefore)) / 1e6,
                static_cast<double>(rssAfter - rssBefore) / 1e3, kept->airports.size() * sizeof(apt::Airport),
                kept->runways.size() * sizeof(apt::Runway));
    delete kept;
    return 0;
}
