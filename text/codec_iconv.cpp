// The codec through glibc's iconv. A handle per direction is kept open, as
// opening one costs far more than converting a line.
#include <iconv.h>

#include <cerrno>
#include <mutex>

#include "text/codec.h"

namespace kelvaro {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

// Opening and closing a handle loads and unloads the converter's modules.
// glibc guards that with locks of its own, which ThreadSanitizer cannot see;
// files read on several threads open and close handles through this one lock,
// so that the order is plain to it too. Converting needs no lock: each handle
// belongs to one thread.
std::mutex& handleLock() {
  static std::mutex lock;
  return lock;
}

iconv_t openHandle(const char* to, const char* from) {
  const std::lock_guard guard(handleLock());
  return iconv_open(to, from);
}

void closeHandle(iconv_t handle) {
  if (handle == kNoHandle) return;
  const std::lock_guard guard(handleLock());
  iconv_close(handle);
}

}  // namespace

struct Codec::Handle {
  std::string name;
  iconv_t toUtf8 = kNoHandle;
  iconv_t fromUtf8 = kNoHandle;
};

Codec::Codec(const std::string& name) : handle_(new Handle) {
  handle_->name = name;
  handle_->toUtf8 = openHandle("UTF-8", name.c_str());
}

Codec::~Codec() {
  closeHandle(handle_->toUtf8);
  closeHandle(handle_->fromUtf8);
  delete handle_;
}

bool Codec::valid() const { return handle_->toUtf8 != kNoHandle; }

std::size_t Codec::decode(std::string_view bytes, std::string& out) {
  if (!valid()) return bytes.size();
  iconv_t cd = handle_->toUtf8;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::size_t invalid = 0;
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[1024];
  // The last call, with no input, lets stateful encodings (Windows-1258
  // composes a base letter with a following accent) hand out what they hold.
  bool flushed = false;
  while (!flushed) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    std::size_t done;
    if (inLeft > 0) {
      done = iconv(cd, &in, &inLeft, &to, &toLeft);
    } else {
      done = iconv(cd, nullptr, nullptr, &to, &toLeft);
      flushed = true;
    }
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) {
      flushed = false;
      continue;
    }
    // EILSEQ: skip the byte that cannot start a character. EINVAL: the
    // text ends inside a character.
    ++invalid;
    out.append(kReplacement);
    const std::size_t skip = errno == EINVAL ? inLeft : 1;
    in += skip;
    inLeft -= skip;
    flushed = false;
  }
  return invalid;
}

std::string Codec::encode(std::string_view utf8) {
  if (handle_->fromUtf8 == kNoHandle) {
    handle_->fromUtf8 = openHandle(handle_->name.c_str(), "UTF-8");
    if (handle_->fromUtf8 == kNoHandle) return std::string(utf8);
  }
  iconv_t cd = handle_->fromUtf8;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the encoding lacks, or broken UTF-8: skip the character.
    out.push_back('?');
    do {
      ++in;
      --inLeft;
    } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
  }
  char* to = buffer;
  std::size_t toLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &to, &toLeft);
  out.append(buffer, static_cast<std::size_t>(to - buffer));
  return out;
}

bool Codec::isLeadByte(unsigned char byte) {
  if (!valid()) return false;
  iconv_t cd = handle_->toUtf8;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char one = static_cast<char>(byte);
  char* in = &one;
  std::size_t inLeft = 1;
  char buffer[16];
  char* to = buffer;
  std::size_t toLeft = sizeof buffer;
  const bool cut =
      iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) && errno == EINVAL;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return cut;
}

const char* EncodingNamesHelp() {
  return "NAME is any name iconv knows ('iconv -l': shift_jis, cp1251, tis-620, ...)\n"
         "that reads ASCII as ASCII, or UTF-16, UTF-16LE or UTF-16BE (every event\n"
         "read as UTF-16).\n";
}

}  // namespace kelvaro
