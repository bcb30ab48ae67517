// Control characters from a file shown as text, in outputs where a line feed
// from a track name could pass for one of the output's own lines, an escape
// sequence would reach the terminal, or a bidi override would show one name
// as another: "\n", "\r" and "\x1B" for the control bytes of ASCII (all but
// tab, and DEL); once text is decoded, "\u0085" for the C1 controls,
// "\u202E" for the bidi embeddings, overrides and isolates (U+202A to U+202E,
// U+2066 to U+2069) and the line and paragraph separators (U+2028, U+2029),
// and "\x9B" for a byte 80 to 9F of a name that is not UTF-8, which an 8-bit
// terminal takes for a control (9B is CSI).
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// Appends bytes with their ASCII control bytes escaped, tab kept. The bytes
// may be in any encoding that keeps ASCII as ASCII; none of the two-byte
// encodings uses these bytes inside a character.
void AppendEscapedControlBytes(std::string& out, std::string_view bytes);

// Escapes the C1 controls, the bidi controls and the line and paragraph
// separators in UTF-8 text, and the bytes 80 to 9F that are not part of a
// UTF-8 character, in place.
void EscapeUnicodeControls(std::string& text);

// Both, for UTF-8 text such as a file name or a message.
std::string EscapeControls(std::string_view utf8);

}  // namespace kelvaro
