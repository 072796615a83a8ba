/*
 * Builds the two fixed-size requests from one shared header; they differ in the version number and
 * in whether the ident field is filled.
 */
#include "link/QueryDatagrams.h"

#include "link/DatagramWriter.h"

#include <algorithm>

namespace jovra {

namespace {

QueryDatagram query(std::uint16_t version) {
    QueryDatagram out{};
    wire::putUInt32(out, 0, wire::queryMagic);
    wire::putUInt16(out, 4, version);
    return out;
}

}  // namespace

QueryDatagram helloDatagram() { return query(wire::helloVersion); }

QueryDatagram airportQueryDatagram(std::string_view ident) {
    QueryDatagram out = query(wire::airportQueryVersion);
    // Copying one byte less than the field leaves a zero from query() as terminator, so a
    // four-byte ident fills bytes 6 to 9.
    const std::size_t n = std::min(ident.size(), wire::queryIdentSize - 1);
    std::copy_n(ident.begin(), n, out.begin() + 6);
    return out;
}

}  // namespace jovra
