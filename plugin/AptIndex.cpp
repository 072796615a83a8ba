/*
 * Turns an airport data text file into two flat arrays, airports and runways, and answers queries
 * over them by linear scan. Reading pulls the file in blocks, cuts it into lines and hands each to
 * a builder, which uses the row's leading code to start, extend or end the current airport. Rows
 * belong to the airport row above them, so they must arrive in file order. An airport's position
 * is settled only when it is closed, and afterwards a compaction removes airports without one and
 * renumbers the runways' airport indices. Results of a query refer to airports by index.
 */
#include "AptIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace apt {
namespace {

// Must stay larger than kMaxRowLength: read() takes a line that fills a whole block to be too long
// to parse.
constexpr std::size_t kBlockSize = 1048576;
// Rows we read are at most this long, line break included; longer ones are damaged.
constexpr std::size_t kMaxRowLength = 511;

// Counting '\r' as a separator keeps the carriage return of a CRLF file out of the last field.
inline bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits on blanks, tabs and line breaks, keeping at most maxTokens fields;
// returns how many fields were found (not more than maxTokens).
std::size_t tokenize(std::string_view line, std::string_view* tokens, std::size_t maxTokens) {
    std::size_t count = 0;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (count < maxTokens) {
        while (i < n && isSeparator(line[i])) ++i;
        if (i == n) break;
        std::size_t start = i;
        while (i < n && !isSeparator(line[i])) ++i;
        // The fields are views into the caller's text. For rows from read() that is the block
        // buffer, which is overwritten later, so anything kept has to be copied out.
        tokens[count++] = line.substr(start, i - start);
    }
    return count;
}

// Decimal text to number without regard to the C locale; like atof, reads the
// longest valid prefix and gives 0 when there is none.
double toDouble(std::string_view s) {
    // from_chars refuses a leading '+', which would otherwise turn "+12.5" into 0.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars leaves v untouched here, so the sign has to come from the text. The infinity
    // returned then fails onGlobe() when the field is a coordinate.
    if (ec == std::errc::result_out_of_range) {
        return (!s.empty() && s.front() == '-') ? -HUGE_VAL : HUGE_VAL;
    }
    return ec == std::errc() ? v : 0.0;
}

// Reads a leading whole number and stops at the first other character, so "123.7" gives 123 and
// text without digits gives 0. Values beyond 32 bits saturate: 3000000000 becomes 2147483647.
std::int32_t toInt(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec == std::errc::result_out_of_range) return (!s.empty() && s.front() == '-') ? INT32_MIN : INT32_MAX;
    if (ec != std::errc()) return 0;
    return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Cuts s to width - 1 characters, so the zero fill always leaves a terminator; find() relies on it
// when it reads idents as C strings. The width must be at least 1.
void copyIdent(char* out, std::size_t width, std::string_view s) {
    std::memset(out, 0, width);
    std::memcpy(out, s.data(), std::min(s.size(), width - 1));
}

// from_chars accepts "nan" and "inf" as numbers, so they have to be turned away here. The limits
// themselves, 90 and 180, pass.
bool onGlobe(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

// A closer ends the current airport without starting another, so runways after it are not credited
// to the airport before.
enum class Row { other, airport, closer, runway, metadata };

// Rows are told apart by their code, which is followed by a blank or a tab.
Row classify(const char* p, std::size_t len) {
    auto codeIs = [&](const char* code, std::size_t n) {
        return len > n && std::memcmp(p, code, n) == 0 && (p[n] == ' ' || p[n] == '\t');
    };
    if (len < 2 || p[0] != '1') return Row::other;
    if (codeIs("1", 1)) return Row::airport;
    if (codeIs("100", 3)) return Row::runway;
    if (codeIs("16", 2) || codeIs("17", 2)) return Row::closer;
    if (codeIs("1302", 4)) return Row::metadata;
    return Row::other;
}

}  // namespace

// Needs 20 fields because the second end's longitude is t[19]. Every check comes before the first
// write, so out is unchanged when this returns false.
bool parseRunwayRow(std::string_view line, Runway& out) {
    std::string_view t[24];
    if (tokenize(line, t, 24) < 20 || t[0] != "100") return false;
    double aLat = toDouble(t[9]), aLon = toDouble(t[10]);
    double bLat = toDouble(t[18]), bLon = toDouble(t[19]);
    // One bad row must not move its airport or poison a report.
    if (!onGlobe(aLat, aLon) || !onGlobe(bLat, bLon)) return false;
    // The row does not name its airport; Builder::runwayRow() fills this in.
    out.airport = -1;
    copyIdent(out.endA, sizeof out.endA, t[8]);
    copyIdent(out.endB, sizeof out.endB, t[17]);
    out.aLat = static_cast<float>(aLat);
    out.aLon = static_cast<float>(aLon);
    out.bLat = static_cast<float>(bLat);
    out.bLon = static_cast<float>(bLon);
    out.width = static_cast<float>(toDouble(t[1]));
    return true;
}

// The state of the airport being read.
struct Index::Builder {
    Index& index;
    // True from an accepted airport row until close(); while it holds, index.airports.back() is
    // the airport being built.
    bool open = false;
    double sumLat = 0, sumLon = 0;
    std::uint32_t ends = 0;
    // Both at 0 means no datum has been given.
    double datumLat = 0, datumLon = 0;

    // Settles the airport's position: the datum if there is one, else the mean of its runway ends.
    // One runway with end latitudes 10.00 and 10.02 sums to 20.02 over 2 ends, giving 10.01.
    // Calling it again does nothing.
    void close() {
        if (!open) return;
        Airport& a = index.airports.back();
        if (datumLat != 0.0 || datumLon != 0.0) {
            a.lat = static_cast<float>(datumLat);
            a.lon = static_cast<float>(datumLon);
        } else if (ends > 0) {
            a.lat = static_cast<float>(sumLat / ends);
            a.lon = static_cast<float>(sumLon / ends);
        }
        open = false;
    }

    void airportRow(std::string_view line) {
        // Comes before the field check so that a malformed airport row still ends the previous
        // airport, and the runways below it are dropped instead of joining the wrong one.
        close();
        std::string_view t[5];
        if (tokenize(line, t, 5) < 5 || t[0] != "1") return;
        Airport a{};
        copyIdent(a.ident, sizeof a.ident, t[4]);
        a.elevation = toInt(t[1]);
        index.airports.push_back(a);
        open = true;
        sumLat = sumLon = 0;
        ends = 0;
        datumLat = datumLon = 0;
    }

    void runwayRow(std::string_view line) {
        if (!open) return;
        Runway r;
        if (!parseRunwayRow(line, r)) return;
        r.airport = static_cast<std::int32_t>(index.airports.size() - 1);
        index.runways.push_back(r);
        sumLat += static_cast<double>(r.aLat) + r.bLat;
        sumLon += static_cast<double>(r.aLon) + r.bLon;
        ends += 2;
    }

    // Latitude and longitude come in separate rows, each checked against its own limit. A value
    // out of range leaves the earlier one in place, and a later valid row replaces it.
    void metadataRow(std::string_view line) {
        if (!open) return;
        std::string_view t[3];
        if (tokenize(line, t, 3) < 3 || t[0] != "1302") return;
        bool isLat = t[1] == "datum_lat";
        if (!isLat && t[1] != "datum_lon") return;
        double v = toDouble(t[2]);
        if (!std::isfinite(v) || std::fabs(v) > (isLat ? 90.0 : 180.0)) return;
        (isLat ? datumLat : datumLon) = v;
    }

    void line(const char* p, std::size_t lengthWithBreak) {
        Row row = classify(p, lengthWithBreak);
        if (row == Row::other) return;
        // Handled before the length check, since a closer needs nothing but its code.
        if (row == Row::closer) {
            close();
            return;
        }
        if (lengthWithBreak > kMaxRowLength) return;
        std::string_view text(p, lengthWithBreak);
        switch (row) {
        case Row::airport: airportRow(text); break;
        case Row::runway: runwayRow(text); break;
        case Row::metadata: metadataRow(text); break;
        default: break;
        }
    }
};

bool Index::read(const char* path, const std::atomic<bool>* cancel) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come, and
    // the plug-in's stop waits for the scan. Only a regular file ends.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // Checks the open descriptor, not the path, so the answer is about the very file that will be
    // read.
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    // From here the stream owns fd, and fclose() releases both; only the failure path below closes
    // fd itself.
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return false;
    }
    // We read in our own 1 MiB blocks; a second stdio buffer would only copy twice.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::unique_ptr<char[]> buf(new char[kBlockSize]);
    Builder b{*this};
    std::size_t have = 0;
    bool skipping = false;  // inside a line longer than the block, its start already seen
    for (;;) {
        // Checked once per block. A cancelled read still finishes the steps below and returns true
        // with the rows gathered so far, so the caller must consult its own flag.
        if (cancel && cancel->load(std::memory_order_relaxed)) break;
        std::size_t n = std::fread(buf.get() + have, 1, kBlockSize - have, f);
        const bool end = n == 0;
        have += n;
        std::size_t pos = 0;
        while (pos < have) {
            const char* start = buf.get() + pos;
            const void* nl = std::memchr(start, '\n', have - pos);
            if (!nl) {
                if (!end) {
                    // One line fills the whole block. Its start is passed on once, where its
                    // length lets only a closer take effect, and the block is discarded to make
                    // room.
                    if (pos == 0 && have == kBlockSize) {
                        if (!skipping) b.line(start, have);
                        skipping = true;
                        pos = have;
                    }
                    break;
                }
                // The last line of the file may lack a line break.
                if (!skipping) b.line(start, have - pos);
                skipping = false;
                pos = have;
                break;
            }
            std::size_t len = static_cast<const char*>(nl) - start + 1;
            // This is the tail of an overlong line; the next line is read normally.
            if (skipping) {
                skipping = false;
            } else {
                b.line(start, len);
            }
            pos += len;
        }
        // Moves the unfinished line to the front for the next block to complete. What remains is
        // always shorter than the block, so fread() is never asked for 0 bytes, which would look
        // like the end of the file.
        std::memmove(buf.get(), buf.get() + pos, have - pos);
        have -= pos;
        if (end) break;
    }
    // No row follows the last airport to close it. This must precede dropUnplaceable(), which
    // would otherwise judge it before its position is set.
    b.close();
    std::fclose(f);
    dropUnplaceable();
    return true;
}

// Compacts both arrays in place, keeping their order. If the second of three airports has no
// position, remap is 0, -1, 1: its runways go, and those of the third change from airport 2 to 1.
void Index::dropUnplaceable() {
    std::vector<std::int32_t> remap(airports.size(), -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < airports.size(); ++i) {
        if (airports[i].lat != 0.0f || airports[i].lon != 0.0f) {
            remap[i] = static_cast<std::int32_t>(kept);
            airports[kept++] = airports[i];
        }
    }
    airports.resize(kept);
    std::size_t keptRunways = 0;
    for (const Runway& r : runways) {
        if (r.airport < 0 || static_cast<std::size_t>(r.airport) >= remap.size()) continue;
        std::int32_t to = remap[static_cast<std::size_t>(r.airport)];
        if (to < 0) continue;
        runways[keptRunways] = r;
        runways[keptRunways].airport = to;
        ++keptRunways;
    }
    runways.resize(keptRunways);
    airports.shrink_to_fit();
    runways.shrink_to_fit();
}

// Works on a flat map in degrees, 60 nautical miles each, with longitude shrunk by the cosine of
// the latitude. At latitude 60, an airport 0.8 degrees east counts as 0.4, so d2 is 0.16; a 30
// mile radius gives a limit of 0.25, and it is kept at 24 miles.
void Index::nearest(double lat, double lon, std::size_t maxCount, double radiusNm, std::vector<Nearby>& out) const {
    out.clear();
    const double k = std::cos(lat * M_PI / 180.0);
    const double limit = (radiusNm / 60.0) * (radiusNm / 60.0);
    for (std::size_t i = 0; i < airports.size(); ++i) {
        const Airport& a = airports[i];
        double dlat = a.lat - lat;
        double rawLon = a.lon - lon;
        // Takes the short way round the 180 degree meridian: from 179.5 to -179.5 is -359, which
        // becomes 1.
        if (rawLon > 180.0) {
            rawLon -= 360.0;
        } else if (rawLon < -180.0) {
            rawLon += 360.0;
        }
        double dlon = k * rawLon;
        double d2 = dlat * dlat + dlon * dlon;
        if (d2 <= limit) out.push_back({static_cast<std::uint32_t>(i), static_cast<float>(std::sqrt(d2) * 60.0)});
    }
    // The index breaks ties, so equal distances come out in the same order every time.
    auto closer = [](const Nearby& x, const Nearby& y) {
        return x.distance != y.distance ? x.distance < y.distance : x.airport < y.airport;
    };
    if (out.size() > maxCount) {
        std::partial_sort(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(maxCount), out.end(), closer);
        out.resize(maxCount);
    } else {
        std::sort(out.begin(), out.end(), closer);
    }
}

std::vector<Nearby> Index::nearest(double lat, double lon, std::size_t maxCount, double radiusNm) const {
    std::vector<Nearby> out;
    nearest(lat, lon, maxCount, radiusNm, out);
    return out;
}

// Exact, case-sensitive match; the first airport wins if an ident occurs twice, and -1 means none.
std::int64_t Index::find(std::string_view ident) const {
    if (ident.size() > 7) return -1;
    for (std::size_t i = 0; i < airports.size(); ++i) {
        if (std::string_view(airports[i].ident) == ident) return static_cast<std::int64_t>(i);
    }
    return -1;
}

}  // namespace apt
