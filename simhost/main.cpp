// simhost: runs the OrvaneBridge plug-in without the simulator, from a script
// (see Script.h). The plug-in's log lines go to stderr, printed values to stdout.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "Host.h"
#include "Script.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: simhost [--plugin PATH] [--root DIR | --apt FILE] [--realtime] [--trace] [--quiet] SCRIPT|-\n"
                 "  The plug-in defaults to ../OrvaneBridge/64/lin.xpl beside this program.\n"
                 "  --apt gives the plug-in FILE as its apt.dat, in a simulator folder of its own.\n");
}

std::string defaultPluginPath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "OrvaneBridge/64/lin.xpl";
    return (exe.parent_path().parent_path() / "OrvaneBridge/64/lin.xpl").string();
}

void onSignal(int) { simhost::Script::interrupt(); }

}  // namespace

int main(int argc, char** argv) {
    std::string plugin = defaultPluginPath();
    std::string root;
    std::string apt;
    std::string scriptPath;
    bool realtime = false, trace = false, quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--plugin" && i + 1 < argc) {
            plugin = argv[++i];
        } else if (a == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (a == "--apt" && i + 1 < argc) {
            apt = argv[++i];
        } else if (a == "--realtime") {
            realtime = true;
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else if (scriptPath.empty()) {
            scriptPath = a;
        } else {
            usage();
            return 64;
        }
    }
    if (scriptPath.empty()) {
        usage();
        return 64;
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    // A simulator folder of our own whose airport file is the one given.
    std::filesystem::path aptRoot;
    if (!apt.empty()) {
        char dir[] = "/tmp/simhost-root.XXXXXX";
        std::error_code ec;
        const auto data =
            std::filesystem::path(mkdtemp(dir) ? dir : "") / "Global Scenery/Global Airports/Earth nav data";
        std::filesystem::create_directories(data, ec);
        std::filesystem::create_symlink(std::filesystem::absolute(apt, ec), data / "apt.dat", ec);
        if (ec) {
            std::fprintf(stderr, "simhost: cannot prepare a folder for %s\n", apt.c_str());
            return 1;
        }
        aptRoot = dir;
        root = aptRoot.string();
    }

    simhost::Host host;
    host.addStandardDatarefs();
    host.setEchoLog(!quiet);
    std::string error;
    if (!host.load(plugin, &error)) {
        std::fprintf(stderr, "simhost: %s: %s\n", plugin.c_str(), error.c_str());
        return 1;
    }
    simhost::Script script(host, std::cout);
    if (!root.empty()) script.runLine("root " + root, &error);
    script.setRealtime(realtime);
    script.setTrace(trace);
    std::ifstream file;
    std::istream* in = &std::cin;
    if (scriptPath != "-") {
        file.open(scriptPath);
        if (!file) {
            std::fprintf(stderr, "simhost: cannot read %s\n", scriptPath.c_str());
            return 1;
        }
        in = &file;
    }
    bool ok = script.run(*in, &error);
    if (!ok) std::fprintf(stderr, "simhost: %s\n", error.c_str());
    if (host.started()) host.stop();
    std::cout.flush();
    if (!aptRoot.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(aptRoot, ec);
    }
    return ok ? 0 : 2;
}
