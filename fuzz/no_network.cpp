// GDAL reaches the network through libcurl, which looks names up and opens
// connections through the C library. Defined here, and exported from the
// fuzz target so that the shared libraries' calls resolve to these first,
// they turn any attempt to reach another machine, whatever file system or
// driver makes it, into a broken promise.
#include <netdb.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "scratch.h"

extern "C" int getaddrinfo(const char*, const char*, const struct addrinfo*, struct addrinfo**) {
    fuzzing::broken("a source reaches no other machine unless trusted (a name was looked up)");
}

// Local sockets (the C library's own name service, for one) are let through.
extern "C" int connect(int socket, const struct sockaddr* address, socklen_t length) {
    if (address && address->sa_family != AF_INET && address->sa_family != AF_INET6)
        return static_cast<int>(::syscall(SYS_connect, socket, address, length));
    fuzzing::broken("a source reaches no other machine unless trusted (a connection was opened)");
}
