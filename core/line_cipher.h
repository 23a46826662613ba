// The line cipher: keeps the settings file and the diagnostics log unreadable
// to the casual eye. It is NOT protection: anyone with the program can read
// what it hides (see docs/CIPHER.md).
//
// Every 16-bit code unit is shifted by a keystream value derived from the
// password (MD5 of password + fixed key string, then repeated AES-128 block
// decryption of the key block under itself). The length never changes and
// CR and LF keep their places.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Enciphers (direction 0) or deciphers (any other direction) the text.
// Strength is clamped to 3..6; each keystream value is a key block byte
// shifted right by 6 - strength (never 0), plus `offset`. Gives "" for an
// empty text, and "" when the system's crypto provider cannot be used.
std::u16string CryptString(std::u16string_view text, int direction, std::u16string_view password,
                           int strength, int offset);

// One-line record: LF becomes "&lf;", CR "&cr;", then the text is enciphered
// (strength 4, offset 200). Code units that would encipher to 0, LF or CR
// (U+FEF9 to U+FF44) are first written as "&U+hhhh;", and a literal "&U+"
// as "&U+0026;U+", so that every text comes back from DecodeLine unchanged
// except a literal "&lf;" or "&cr;", which comes back as a line break.
// The result may hold unpaired surrogates: store it with core::ToWtf8.
std::u16string EncodeLine(std::u16string_view text, std::u16string_view password);

// The opposite of EncodeLine.
std::u16string DecodeLine(std::u16string_view text, std::u16string_view password);

// The passwords the program uses, fixed when it is built. Never log, show or
// store them.
std::u16string LogPassword();
std::u16string SettingsKey();
std::u16string OlderSettingsKey();

// Lower-case hexadecimal MD5 of a text taken as UTF-8, and of a whole file
// ("" when the file cannot be read).
std::u16string Md5OfText(std::u16string_view text);
std::u16string Md5OfFile(std::u16string_view path);

}  // namespace core
