#include "testing/process_sockets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>

namespace velto::testing {

namespace {

// The inodes of the sockets this process's descriptors name ("socket:[N]").
std::unordered_set<unsigned long> socket_inodes() {
  std::unordered_set<unsigned long> inodes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::error_code link_ec;
    const std::string target = std::filesystem::read_symlink(entry.path(), link_ec).string();
    if (link_ec || !target.starts_with("socket:[")) continue;
    inodes.insert(std::strtoul(target.c_str() + 8, nullptr, 10));
  }
  return inodes;
}

int port_of(const std::string& address) {
  const auto colon = address.rfind(':');
  return colon == std::string::npos ? -1 : static_cast<int>(std::strtol(address.c_str() + colon + 1, nullptr, 16));
}

}  // namespace

std::vector<ProcessTcpSocket> process_tcp_sockets() {
  const std::unordered_set<unsigned long> mine = socket_inodes();
  std::vector<ProcessTcpSocket> out;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column titles
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
      unsigned long inode = 0;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode)) {
        continue;
      }
      if (inode == 0 || !mine.contains(inode)) continue;
      ProcessTcpSocket s;
      s.inode = inode;
      s.state = static_cast<int>(std::strtol(state.c_str(), nullptr, 16));
      s.local_port = port_of(local);
      s.remote_port = port_of(remote);
      // "tx_queue:rx_queue", both hexadecimal.
      const auto colon = queues.find(':');
      if (colon != std::string::npos) s.receive_queue = std::strtoul(queues.c_str() + colon + 1, nullptr, 16);
      out.push_back(s);
    }
  }
  return out;
}

std::size_t connections_to(int port, std::optional<TcpState> state) {
  std::size_t n = 0;
  for (const ProcessTcpSocket& s : process_tcp_sockets()) {
    if (s.remote_port == port && (!state || s.state == static_cast<int>(*state))) ++n;
  }
  return n;
}

bool wait_until_no_connection_to(int port, TcpState state, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (connections_to(port, state) == 0) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace velto::testing
