// Preloaded into the cluster servers of the loopback test, so that two
// servers run side by side on one machine. A client connects to every
// server on the same fixed ports, and a server listens on all addresses
// and names its pid file after the machine; so each server here listens on
// a loopback address of its own (VORLIN_TEST_BIND_ADDRESS, with address
// reuse, so that a rerun does not wait for old connections to time out)
// and sees a machine name of its own (VORLIN_TEST_NODE_NAME). Without
// these variables every call goes through unchanged.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The machine name the server sees: in its pid file and in what it reports.
const char* own_node_name() { return std::getenv("VORLIN_TEST_NODE_NAME"); }

}  // namespace

extern "C" int bind(int socket_fd, const sockaddr* address, socklen_t length) {
  using BindFunction = int (*)(int, const sockaddr*, socklen_t);
  static const BindFunction real_bind = next_definition<BindFunction>("bind");
  const char* const wanted = std::getenv("VORLIN_TEST_BIND_ADDRESS");
  if (wanted != nullptr && address != nullptr && address->sa_family == AF_INET && length >= sizeof(sockaddr_in)) {
    sockaddr_in own;
    std::memcpy(&own, address, sizeof own);
    if (own.sin_addr.s_addr == htonl(INADDR_ANY) && inet_pton(AF_INET, wanted, &own.sin_addr) == 1) {
      const int reuse = 1;
      setsockopt(socket_fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
      return real_bind(socket_fd, reinterpret_cast<const sockaddr*>(&own), sizeof own);
    }
  }
  return real_bind(socket_fd, address, length);
}

extern "C" int uname(utsname* names) {
  using UnameFunction = int (*)(utsname*);
  static const UnameFunction real_uname = next_definition<UnameFunction>("uname");
  const int status = real_uname(names);
  const char* const node = own_node_name();
  if (status == 0 && node != nullptr) {
    std::strncpy(names->nodename, node, sizeof names->nodename - 1);
    names->nodename[sizeof names->nodename - 1] = '\0';
  }
  return status;
}

extern "C" int gethostname(char* name, size_t length) {
  using GethostnameFunction = int (*)(char*, size_t);
  static const GethostnameFunction real_gethostname = next_definition<GethostnameFunction>("gethostname");
  const char* const node = own_node_name();
  if (node == nullptr || length == 0) return real_gethostname(name, length);
  std::strncpy(name, node, length - 1);
  name[length - 1] = '\0';
  return 0;
}
