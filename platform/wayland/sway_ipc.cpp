/*
 * Sends one command to sway over its Unix socket and judges the reply by searching its text.
 * RunSwayCommand opens a fresh connection for each call, writes header and command as one message,
 * then reads a header and as many payload bytes as it announces. A failure at any step gives
 * false, and the Socket guard closes the descriptor on each way out.
 */
#include "platform/wayland/sway_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kivra::wayland {
namespace {

// A message is the magic string, the payload's length and the message type
// (native byte order), then the payload.
constexpr char kMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr uint32_t kRunCommand = 0;
// 6 + 4 + 4 = 14 bytes, so a 5-byte command makes a 19-byte message.
constexpr size_t kHeaderBytes = sizeof kMagic + 2 * sizeof(uint32_t);

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A read may return only part of what was asked, so this goes on until `size` bytes are in; end of
// stream before that counts as failure.
bool ReadAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

struct Socket {
  int fd = -1;
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

bool RunSwayCommand(const std::string& command) {
  const char* path = std::getenv("SWAYSOCK");
  if (path == nullptr || *path == '\0') return false;
  sockaddr_un addr{};
  // A path as long as sun_path would leave strcpy no room for the final NUL.
  if (std::strlen(path) >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path);
  Socket s;
  s.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s.fd < 0 || connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;

  std::vector<char> message(kHeaderBytes);
  const auto length = static_cast<uint32_t>(command.size());
  std::memcpy(message.data(), kMagic, sizeof kMagic);
  std::memcpy(message.data() + sizeof kMagic, &length, sizeof length);
  std::memcpy(message.data() + sizeof kMagic + 4, &kRunCommand, sizeof kRunCommand);
  message.insert(message.end(), command.begin(), command.end());
  if (!WriteAll(s.fd, message.data(), message.size())) return false;

  char header[kHeaderBytes];
  if (!ReadAll(s.fd, header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
    return false;
  uint32_t replyLength = 0;
  std::memcpy(&replyLength, header + sizeof kMagic, sizeof replyLength);
  // The length comes from the other end, so it is capped at 1 MiB before memory is set aside for
  // it.
  if (replyLength > (1u << 20)) return false;
  std::string reply(replyLength, '\0');
  if (!ReadAll(s.fd, reply.data(), reply.size())) return false;
  // The reply is a JSON array with one result per command; every one must
  // have succeeded.
  return reply.find("\"success\": true") != std::string::npos ||
                 reply.find("\"success\":true") != std::string::npos
             ? reply.find("\"success\": false") == std::string::npos &&
                   reply.find("\"success\":false") == std::string::npos
             : false;
}

}  // namespace kivra::wayland
