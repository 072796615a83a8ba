// Advertises the plug-in's UDP port by DNS service discovery, through the
// system's dns_sd library when one is installed. Without the library or its
// daemon the plug-in logs that once and runs on: the application never browses.
#pragma once

// Registers "_orvlink._udp" on the port for this machine only; true when the
// registration was accepted.
bool DiscoveryStart(int port);
// Processes a pending reply without blocking.
void DiscoveryPoll();
void DiscoveryStop();
