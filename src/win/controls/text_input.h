// Internal: UTF-8 helpers of the text controls and the display's whole-text input applied as
// typed characters.
#pragma once

#include <functional>
#include <string>

#include "win/types.h"

namespace win::detail {

// Number of characters (code points) in UTF-8 text; a stray byte counts as one character.
size_t Utf8Length(const std::string& text);
// Byte offset of the character boundary at or before `offset`.
size_t Utf8Floor(const std::string& text, size_t offset);
// The longest prefix of at most `chars` characters, in bytes.
size_t Utf8PrefixBytes(const std::string& text, size_t from, size_t chars);
// A WM_CHAR value (a code point) as UTF-8; empty for values that are not characters.
std::string Utf8Encode(WPARAM codePoint);

// Applies "the user's text is now `wanted`" to a control whose text is `current`: keeps the
// common start and end, selects the part between with `select(startByte, endByte)`, and sends each
// new character as WM_CHAR (a removed part with nothing typed in its place is one backspace). The
// control's own rules and any subclass filter decide on every character. `mask` (a password
// control's character) in `wanted` stands for the character already at that place.
// Stops at the first character the control refused for lack of room (`full()` true).
void ApplyAsTyped(HWND hwnd, const std::string& current, std::string wanted, bool multiline, char mask,
                  const std::function<void(size_t, size_t)>& select, const std::function<bool()>& full);

}  // namespace win::detail
