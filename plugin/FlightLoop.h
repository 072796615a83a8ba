// The per-frame work: drain the socket, keep discovery alive, send the reports,
// and move the pilot's head view to the latest pose.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>

float FlightLoop(float elapsedSinceLastCall, float elapsedSinceLastLoop, int counter, void* refcon);

// Puts the view back at the aircraft's eye reference once the plug-in has moved it.
void RestoreNeutral();

// Closes the socket connected to the peer, if there is one.
void ClosePeerSocket();

// Applies the acceptance rules to one datagram; realLength is its length on the
// wire, data holds its first bytes (at most a pose's worth). Counts pose
// datagrams of the right form into *drained.
void HandleDatagram(const std::uint8_t* data, std::size_t realLength, const sockaddr_in& source,
                    std::uint32_t* drained);
