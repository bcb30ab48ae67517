// The codec through the Windows code pages. Encodings are named as on the
// command line elsewhere ("CP932", "WINDOWS-1251", "UTF-8", ...) and map to
// their code page numbers.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <string>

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
    {"ISO-8859-3", 28593},
    {"ISO-8859-4", 28594},
    {"ISO-8859-5", 28595},
    {"ISO-8859-6", 28596},
    {"ISO-8859-7", 28597},
    {"ISO-8859-8", 28598},
    {"ISO-8859-9", 28599},
    {"ISO-8859-13", 28603},
    {"ISO-8859-15", 28605},
    {"MAC-CENTRALEUROPE", 10029},
    {"MAC-CYRILLIC", 10007},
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

constexpr UINT kGb18030 = 54936;
constexpr UINT kGbk = 936;
constexpr UINT kVietnamese = 1258;

// A code page Windows lacks falls back to the closest one it has: GB18030 to
// GBK, the part of it that holds every two-byte character. Wine has no
// GB18030 code page.
UINT availableCodePage(UINT codePage) {
  if (codePage == 0) return 0;
  if (IsValidCodePage(codePage)) return codePage;
  if (codePage == kGb18030 && IsValidCodePage(kGbk)) return kGbk;
  return 0;
}

std::wstring toWide(UINT codePage, DWORD flags, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int inLength = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, flags, bytes.data(), inLength, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
  if (length > 0) {
    MultiByteToWideChar(codePage, flags, bytes.data(), inLength, wide.data(), length);
  }
  return wide;
}

std::wstring normalized(NORM_FORM form, const std::wstring& text) {
  if (text.empty()) return text;
  const int inLength = static_cast<int>(text.size());
  int length = NormalizeString(form, text.data(), inLength, nullptr, 0);
  while (length > 0) {
    std::wstring out(static_cast<std::size_t>(length), L'\0');
    const int written = NormalizeString(form, text.data(), inLength, out.data(), length);
    if (written > 0) {
      out.resize(static_cast<std::size_t>(written));
      return out;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    length = -written;
  }
  return text;
}

void appendUtf8(const std::wstring& wide, std::string& out) {
  if (wide.empty()) return;
  const int wideLength = static_cast<int>(wide.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(length));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, out.data() + start, length, nullptr,
                      nullptr);
}

// The characters in the code page, or nothing when one of them is not in it.
// No best fit: "é" does not quietly become "e".
std::optional<std::string> fromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const bool exact = codePage == CP_UTF8 || codePage == kGb18030;
  const DWORD flags = exact ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = exact ? nullptr : &usedDefault;
  const int inLength = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(codePage, flags, wide.data(), inLength, nullptr, 0,
                                         nullptr, usedDefaultOut);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), inLength, out.data(), length, nullptr, nullptr);
  return out;
}

// Windows-1258 has the Vietnamese vowels with a circumflex, breve or horn and
// writes the tone marks as combining accents after them: "ộ" is "ô" and a
// dot below. The code page's own conversion neither splits nor joins them.
std::optional<std::string> vietnameseLetter(std::wstring_view letter) {
  const std::wstring parts = normalized(NormalizationD, std::wstring(letter));
  if (parts.size() < 2) return std::nullopt;
  std::wstring base(1, parts[0]);
  std::wstring marks;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::wstring joined = normalized(NormalizationC, base + parts[i]);
    if (joined.size() == 1 && fromWide(kVietnamese, joined)) {
      base = joined;
    } else {
      marks.push_back(parts[i]);
    }
  }
  auto out = fromWide(kVietnamese, base);
  const auto tail = fromWide(kVietnamese, marks);
  if (!out || !tail) return std::nullopt;
  return *out + *tail;
}

// Only Unicode, GB18030 (which holds all of it) and the ISO 8859 code pages
// have the C1 control characters U+0080 to U+009F. The others read a byte
// they leave undefined (81 in Windows-1252, 80 in Shift-JIS) as the control
// character of the same number, where it is no character at all.
bool hasControlCharacters(UINT codePage) {
  return codePage == CP_UTF8 || codePage == kGb18030 || (codePage >= 28591 && codePage <= 28605);
}

// The length in bytes of the character that starts at text[0], as far as the
// code page's lead bytes tell.
std::size_t characterLength(UINT codePage, std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (codePage == CP_UTF8) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  }
  if (codePage == kGb18030 && lead >= 0x81 && lead <= 0xFE && text.size() > 1) {
    const auto second = static_cast<unsigned char>(text[1]);
    return second >= 0x30 && second <= 0x39 ? 4 : 2;
  }
  return IsDBCSLeadByteEx(codePage, lead) ? 2 : 1;
}

}  // namespace

struct Codec::Handle {
  UINT codePage = 0;
};

Codec::Codec(const std::string& name) : handle_(new Handle) {
  handle_->codePage = availableCodePage(codePageOf(name));
}

Codec::~Codec() { delete handle_; }

bool Codec::valid() const { return handle_->codePage != 0; }

// Windows reads a byte that is no character as the code page's default
// character (U+30FB in Shift-JIS) unless asked to fail; on a failure the text
// is read a character at a time, each one that fails becoming U+FFFD.
std::size_t Codec::decode(std::string_view bytes, std::string& out) {
  if (!valid()) return bytes.size();
  if (bytes.empty()) return 0;
  const UINT codePage = handle_->codePage;
  std::wstring wide = toWide(codePage, MB_ERR_INVALID_CHARS, bytes);
  std::size_t invalid = 0;
  if (wide.empty()) {
    while (!bytes.empty()) {
      const std::size_t length = characterLength(codePage, bytes);
      // A character cut off by the end of the text.
      if (length > bytes.size()) {
        wide.push_back(0xFFFD);
        ++invalid;
        break;
      }
      const std::wstring character =
          toWide(codePage, MB_ERR_INVALID_CHARS, bytes.substr(0, length));
      if (character.empty()) {
        wide.push_back(0xFFFD);
        ++invalid;
        bytes.remove_prefix(1);
      } else {
        wide += character;
        bytes.remove_prefix(length);
      }
    }
  }
  if (!hasControlCharacters(codePage)) {
    for (wchar_t& c : wide) {
      if (c >= 0x80 && c <= 0x9F) {
        c = 0xFFFD;
        ++invalid;
      }
    }
  }
  // Windows-1258 text writes tone marks after their letters; read as the
  // precomposed letters the rest of the text uses.
  if (codePage == kVietnamese) wide = normalized(NormalizationC, wide);
  appendUtf8(wide, out);
  return invalid;
}

std::string Codec::encode(std::string_view utf8) {
  if (!valid() || utf8.empty()) return std::string(utf8);
  const UINT codePage = handle_->codePage;
  std::wstring wide = toWide(CP_UTF8, 0, utf8);
  if (codePage == kVietnamese) wide = normalized(NormalizationC, wide);
  if (auto whole = fromWide(codePage, wide)) return *whole;
  // A character the code page lacks becomes "?", one character at a time.
  std::string out;
  for (std::size_t i = 0; i < wide.size();) {
    const bool pair =
        IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]);
    const std::wstring_view character(wide.data() + i, pair ? 2 : 1);
    i += character.size();
    auto bytes = fromWide(codePage, character);
    if (!bytes && codePage == kVietnamese) bytes = vietnameseLetter(character);
    out += bytes ? *bytes : std::string("?");
  }
  return out;
}

// GB18030 is no double-byte code page to Windows, yet every character of more
// than one byte starts with 81 to FE, and its second byte is never a mark.
bool Codec::isLeadByte(unsigned char byte) {
  if (handle_->codePage == kGb18030) return byte >= 0x81 && byte <= 0xFE;
  return valid() && IsDBCSLeadByteEx(handle_->codePage, byte);
}

const char* EncodingNamesHelp() {
  return "NAME is a Windows code page: CP1251 or WINDOWS-1251, CP932 and the like\n"
         "(the numbers Windows knows), one of GB18030 GBK BIG5 UHC EUC-KR SHIFT_JIS\n"
         "EUC-JP TIS-620 KOI8-R KOI8-U ISO-8859-1 ISO-8859-2 ISO-8859-3 ISO-8859-4\n"
         "ISO-8859-5 ISO-8859-6 ISO-8859-7 ISO-8859-8 ISO-8859-9 ISO-8859-13\n"
         "ISO-8859-15 MACINTOSH MAC-CENTRALEUROPE MAC-CYRILLIC, or UTF-8, UTF-16,\n"
         "UTF-16LE or UTF-16BE (every event read as UTF-16).\n";
}

}  // namespace kelvaro
