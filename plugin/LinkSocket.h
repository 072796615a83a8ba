// The plug-in's UDP socket. It listens on the loopback interface only: the
// application always sends from 127.0.0.1, and nothing from another host may
// move the pilot's view or make the plug-in send to an address of its choosing.
#pragma once

#include <netinet/in.h>

#include <cstddef>

// The port to listen on: 49707, or the value of ORVANEBRIDGE_PORT when that holds
// a port number (a hook for tests and demos that run several plug-ins at once;
// 0 lets the system choose). Sets *ignored when the variable was set but unusable.
int ListenPortFromEnvironment(bool* ignored);

// Opens a non-blocking socket bound to 127.0.0.1:port; returns the descriptor or
// -1, with *bindFailed telling a failed bind from a failed socket().
int OpenLinkSocket(int port, bool* bindFailed);
int BoundPort(int socket);

bool IsLoopbackSource(const sockaddr_in& source);

// A second socket on the plug-in's port, connected to the peer. The system queues
// the peer's datagrams there, apart from everything else that arrives on the port,
// so a local flood from other senders cannot crowd the application's poses out of
// a full queue. Returns the descriptor, or -1 when the system refuses (the plug-in
// then reads everything from the main socket).
int OpenPeerSocket(int mainSocket, int port, const sockaddr_in& peer);

bool SameAddress(const sockaddr_in& a, const sockaddr_in& b);

// Sends to gPeer when there is one; failures are left for the next frame.
void SendToPeer(const void* data, std::size_t size);
