// The codec through the Windows code pages. Encodings are named as on the
// command line elsewhere ("CP932", "WINDOWS-1251", "UTF-8", ...) and map to
// their code page numbers.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "text/codec.h"

namespace kelvaro {
namespace {

struct NamedCodePage {
  std::string_view name;
  UINT codePage;
};

constexpr NamedCodePage kNamedCodePages[] = {
    {"UTF-8", CP_UTF8},
    {"GB18030", 54936},
    {"GBK", 936},
    {"BIG5", 950},
    {"UHC", 949},
    {"EUC-KR", 51949},
    {"SHIFT_JIS", 932},
    {"EUC-JP", 20932},
    {"TIS-620", 874},
    {"KOI8-R", 20866},
    {"KOI8-U", 21866},
    {"ISO-8859-1", 28591},
    {"ISO-8859-2", 28592},
    {"ISO-8859-5", 28595},
    {"ISO-8859-7", 28597},
    {"ISO-8859-8", 28598},
    {"ISO-8859-9", 28599},
    {"ISO-8859-15", 28605},
    {"MAC-CENTRALEUROPE", 10029},
    {"MACINTOSH", 10000},
    {"IBM866", 866},
};

std::string upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

// "CP1251", "WINDOWS-1251" and "IBM866" carry their code page number.
UINT codePageOf(const std::string& name) {
  const std::string key = upper(name);
  for (const auto& named : kNamedCodePages) {
    if (named.name == key) return named.codePage;
  }
  for (std::string_view prefix : {"CP", "WINDOWS-", "IBM"}) {
    if (key.size() > prefix.size() && key.starts_with(prefix)) {
      UINT number = 0;
      const char* first = key.data() + prefix.size();
      const char* last = key.data() + key.size();
      const auto result = std::from_chars(first, last, number);
      if (result.ec == std::errc() && result.ptr == last) return number;
    }
  }
  return 0;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

struct Codec::Handle {
  UINT codePage = 0;
};

Codec::Codec(const std::string& name) : handle_(new Handle) {
  const UINT codePage = codePageOf(name);
  if (codePage != 0 && IsValidCodePage(codePage)) handle_->codePage = codePage;
}

Codec::~Codec() { delete handle_; }

bool Codec::valid() const { return handle_->codePage != 0; }

std::size_t Codec::decode(std::string_view bytes, std::string& out) {
  if (!valid() || bytes.empty()) return valid() ? 0 : bytes.size();
  const int inLength = static_cast<int>(bytes.size());
  std::wstring wide(bytes.size(), L'\0');
  const int wideLength = MultiByteToWideChar(handle_->codePage, 0, bytes.data(), inLength,
                                             wide.data(), static_cast<int>(wide.size()));
  std::size_t invalid = 0;
  for (int i = 0; i < wideLength; ++i) {
    if (wide[i] == 0xFFFD) ++invalid;
  }
  const int utf8Length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(utf8Length));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data() + start, utf8Length, nullptr,
                      nullptr);
  if (wideLength == 0 && inLength > 0) {
    out.append(kReplacement);
    ++invalid;
  }
  return invalid;
}

std::string Codec::encode(std::string_view utf8) {
  if (!valid() || utf8.empty()) return std::string(utf8);
  const int inLength = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  const int wideLength = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(),
                                             static_cast<int>(wide.size()));
  const int outLength = WideCharToMultiByte(handle_->codePage, 0, wide.data(), wideLength, nullptr,
                                            0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(outLength), '\0');
  WideCharToMultiByte(handle_->codePage, 0, wide.data(), wideLength, out.data(), outLength, nullptr,
                      nullptr);
  return out;
}

// GB18030 is no double-byte code page to Windows, yet every character of more
// than one byte starts with 81 to FE, and its second byte is never a mark.
bool Codec::isLeadByte(unsigned char byte) {
  if (handle_->codePage == 54936) return byte >= 0x81 && byte <= 0xFE;
  return valid() && IsDBCSLeadByteEx(handle_->codePage, byte);
}

}  // namespace kelvaro
