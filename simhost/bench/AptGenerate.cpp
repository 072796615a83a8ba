// Writes a large synthetic apt.dat with the mix of rows of the simulator's global
// airport file: per airport a header, metadata, runways, pavement and line
// outlines, the taxi network, start positions, signs and frequencies, with a
// heliport or seaplane base now and then. Deterministic for a given seed.
//
//   apt_generate OUT.dat [megabytes=400] [seed=1]
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Random {
    std::uint64_t s;
    std::uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(s >> 33);
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 2147483648.0); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

void ident(Random& r, char* out) {
    const int len = 3 + r.below(5);
    for (int i = 0; i < len; ++i)
        out[i] = static_cast<char>(i < 1 ? 'A' + r.below(26) : "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[r.below(36)]);
    out[len] = '\0';
}

void node(std::FILE* f, Random& r, int code, double lat, double lon) {
    const double a = lat + r.uniform(-0.02, 0.02), b = lon + r.uniform(-0.02, 0.02);
    if (code == 112 || code == 114) {
        std::fprintf(f, "%d %.8f %.8f %.8f %.8f\n", code, a, b, a + 0.0001, b + 0.0001);
    } else {
        std::fprintf(f, "%d %.8f %.8f\n", code, a, b);
    }
}

void airport(std::FILE* f, Random& r, int index) {
    char id[8];
    ident(r, id);
    const double lat = r.uniform(-60, 72), lon = r.uniform(-180, 180);
    const int kind = r.below(20);
    const int header = kind == 0 ? 17 : kind == 1 ? 16 : 1;
    std::fprintf(f, "%d %d 0 0 %s Synthetic Field %d\n", header, r.below(8000) - 200, id, index);
    for (const char* key : {"city", "country", "datum_lat", "datum_lon", "gui_label", "iata_code", "icao_code",
                            "region_code", "state", "transition_alt", "transition_level", "faa_code"}) {
        if (std::string(key) == "datum_lat") {
            std::fprintf(f, "1302 %s %.8f\n", key, lat);
        } else if (std::string(key) == "datum_lon") {
            std::fprintf(f, "1302 %s %.8f\n", key, lon);
        } else {
            std::fprintf(f, "1302 %s Value %d\n", key, r.below(1000));
        }
    }
    if (header == 1) {
        const int runways = 1 + r.below(4);
        for (int k = 0; k < runways; ++k) {
            const int h = 1 + r.below(18);
            std::fprintf(f,
                         "100 %.2f 1 0 0.25 1 2 1 %02dL %.8f %.8f 0.00 0.00 3 10 1 2 %02dR %.8f %.8f 0.00 0.00 3 10 "
                         "1 2\n",
                         r.uniform(18, 61), h, lat + r.uniform(-0.01, 0.01), lon + r.uniform(-0.01, 0.01), h + 18,
                         lat + r.uniform(-0.01, 0.01), lon + r.uniform(-0.01, 0.01));
        }
    } else if (header == 16) {
        std::fprintf(f, "101 49.00 1 08 %.8f %.8f 26 %.8f %.8f\n", lat, lon, lat + 0.01, lon + 0.01);
    } else {
        std::fprintf(f, "102 H1 %.8f %.8f 2.00 10.00 10.00 1 0 0 0.25 0\n", lat, lon);
    }
    // Pavement and markings: most of the file's bytes.
    const int surfaces = 2 + r.below(6);
    for (int s = 0; s < surfaces; ++s) {
        std::fprintf(f, "110 1 0.25 %.2f Taxiway %d\n", r.uniform(0, 360), s);
        const int nodes = 8 + r.below(40);
        for (int n = 0; n < nodes; ++n) node(f, r, n + 1 == nodes ? 113 : (n % 3 ? 111 : 112), lat, lon);
        std::fprintf(f, "120 Line %d\n", s);
        for (int n = 0; n < 6; ++n) node(f, r, n == 5 ? 115 : 111, lat, lon);
    }
    std::fprintf(f, "1200\n");
    const int taxi = 10 + r.below(40);
    for (int n = 0; n < taxi; ++n) {
        std::fprintf(f, "1201 %.8f %.8f both %d n%d\n", lat + r.uniform(-0.02, 0.02), lon + r.uniform(-0.02, 0.02), n,
                     n);
    }
    for (int n = 0; n + 1 < taxi; ++n) std::fprintf(f, "1202 %d %d twoway taxiway A%d\n", n, n + 1, n % 9);
    for (int n = 0; n < taxi / 4; ++n) std::fprintf(f, "1204 departure %02dL\n", 1 + r.below(18));
    for (int n = 0; n < 4; ++n) {
        std::fprintf(f, "1300 %.8f %.8f %.2f gate jets|turboprops Gate %d\n", lat, lon, r.uniform(0, 360), n);
        std::fprintf(f, "1301 C airline\n");
    }
    std::fprintf(f, "14 %.8f %.8f 0 0 Tower\n", lat, lon);
    std::fprintf(f, "19 %.8f %.8f 1 WS\n", lat, lon);
    std::fprintf(f, "21 %.8f %.8f 2 %.2f 3.00 %02dL PAPI\n", lat, lon, r.uniform(0, 360), 1 + r.below(18));
    std::fprintf(f, "1050 %d ATIS\n1051 %d UNICOM\n", 118000 + r.below(20000), 122000 + r.below(1000));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: apt_generate OUT.dat [megabytes=400] [seed=1]\n");
        return 64;
    }
    const long long target = (argc > 2 ? std::atoll(argv[2]) : 400) * 1000000LL;
    Random r{argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1};
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(f, "I\n1200 Version - synthetic airport data for measurements.\n\n");
    int airports = 0;
    while (std::ftell(f) < target) airport(f, r, airports++);
    std::fprintf(f, "99\n");
    std::printf("%s: %d airports, %ld bytes\n", argv[1], airports, std::ftell(f));
    std::fclose(f);
    return 0;
}
